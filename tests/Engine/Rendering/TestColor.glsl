// Parameters of the test colour program, declared alike in both stages.
layout(set = 0, binding = 0, std140) uniform Params {
    mat4 _MATRIX_M;
    mat4 _MatrixVP; // from the engine
    vec4 _Color;
};
