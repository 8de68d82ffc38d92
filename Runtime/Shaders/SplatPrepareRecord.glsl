// One prepared slot of the splat draw, written by the layouts' preparation kernels and read by
// the draw's vertex stage: ten words per slot of the order buffer.
//   0, 1  centre in normalised device coordinates
//   2     depth (clip z / w)
//   3     the quad's extent in standard deviations; 0: nothing to draw
//   4, 5  major axis in device coordinates, times the extent
//   6, 7  minor axis, the same
//   8, 9  red, green | blue, opacity as 16-bit floats
// Needs GL_EXT_buffer_reference.
#define PREPARED_WORDS 10u
#define PREPARED_STRIDE 40

#ifdef PREPARED_WRITER
layout(buffer_reference, std430, buffer_reference_align = 4) writeonly buffer PreparedSplats { uint u[]; };
#else
layout(buffer_reference, std430, buffer_reference_align = 4) readonly buffer PreparedSplats { uint u[]; };
#endif
