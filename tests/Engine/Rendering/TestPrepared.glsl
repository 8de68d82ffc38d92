// Parameters of the test preparation program, declared alike in its kernel and both stages.
layout(buffer_reference, std430, buffer_reference_align = 16) buffer TestScratch { vec4 v[]; };

layout(set = 0, binding = 0, std140) uniform Params {
    mat4 _MATRIX_M;
    mat4 _MatrixVP;     // from the engine
    vec4 _ScreenParams; // from the engine
    vec4 _Color;
    int _ItemsPerInstance;
    TestScratch _Scratch;
};
