#version 460
// Small kernels that exercise the GPU layer: values, bindings, keywords, counters, ordering.
#extension GL_EXT_buffer_reference : require

layout(buffer_reference, std430, buffer_reference_align = 4) buffer Uints { uint v[]; };
layout(buffer_reference, std430, buffer_reference_align = 4) buffer Floats { float v[]; };
layout(buffer_reference, std430, buffer_reference_align = 4) buffer Counter { uint value; };

#if defined(KERNEL_Fill)
// b_out[e_first + i] = e_value + i (twice that with DOUBLE) for i < e_count.
layout(set = 0, binding = 0) uniform Parameters {
    uint e_first;
    uint e_count;
    uint e_value;
    Uints b_out;
};
layout(local_size_x = 64) in;
void main() {
    const uint i = gl_GlobalInvocationID.x;
    if (i >= e_count)
        return;
#if defined(KEYWORD_DOUBLE)
    b_out.v[e_first + i] = 2u * (e_value + i);
#else
    b_out.v[e_first + i] = e_value + i;
#endif
}

#elif defined(KERNEL_Values)
// Writes every value parameter out as floats, in declaration order.
layout(set = 0, binding = 0) uniform Parameters {
    int e_int;
    float e_float;
    vec4 e_vector;
    mat4 e_matrix;
    Floats b_values;
};
layout(local_size_x = 1) in;
void main() {
    b_values.v[0] = float(e_int);
    b_values.v[1] = e_float;
    for (int i = 0; i < 4; ++i)
        b_values.v[2 + i] = e_vector[i];
    // Column-major: element (row r, column c) at 6 + c * 4 + r.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            b_values.v[6 + c * 4 + r] = e_matrix[c][r];
}

#elif defined(KERNEL_AppendMultiples)
// Appends every i < e_count that is a multiple of e_value.
layout(set = 0, binding = 0) uniform Parameters {
    uint e_count;
    uint e_value;
    Uints b_out;
    Counter b_out_counter;
};
layout(local_size_x = 64) in;
void main() {
    const uint i = gl_GlobalInvocationID.x;
    if (i < e_count && i % e_value == 0u)
        b_out.v[atomicAdd(b_out_counter.value, 1u)] = i;
}

#elif defined(KERNEL_Scale)
// b_out[i] = b_out[i] * e_value + b_out[i + 1] for i < e_count, run by one thread in order,
// so its result shows whether it saw the writes of the dispatch before it.
layout(set = 0, binding = 0) uniform Parameters {
    uint e_count;
    uint e_value;
    Uints b_out;
};
layout(local_size_x = 1) in;
void main() {
    for (uint i = 0u; i < e_count; ++i)
        b_out.v[i] = b_out.v[i] * e_value + b_out.v[i + 1u];
}
#endif
