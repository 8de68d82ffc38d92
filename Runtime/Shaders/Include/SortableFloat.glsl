// Order-preserving mapping of float32 to uint32: unsigned order of the keys is numeric order.
uint FloatToSortableUint(float f) {
    uint b = floatBitsToUint(f);
    return (b & 0x80000000u) != 0u ? ~b : (b ^ 0x80000000u);
}
