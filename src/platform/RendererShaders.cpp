// The renderer's shader programs. Conventions of the GPU layer: vertex inputs at locations in
// the order of the input layout's elements; varyings at location 0 TEXCOORD0, 1 COLOR, 2 on
// TEXCOORD1 and up; vertex constant slot n is uniform binding n, pixel constant slot n is binding
// 8 + n; pixel texture register n is unit n. Matrices arrive transposed (as stored by the
// renderer), so a column-major GLSL matrix reads the row-vector matrix: positions multiply from
// the left (p * m).

#include "platform/RendererShaders.h"

// Adjacent string literals join into one, so every shader built on this head starts with the
// #version line, which GLSL wants before anything but comments and blank space. Redeclaring
// gl_PerVertex with the one member written here is what OpenGL asks of a vertex shader used in a
// separable program.
#define PB_VS_HEAD                                                                                           \
    "#version 450 core\n"                                                                                    \
    "out gl_PerVertex { vec4 gl_Position; };\n"

// Fixes the single colour output at location 0. PB_PS_HEAD_LOW further down is the same head with
// a define placed after the #version line, where GLSL allows it; the two outputs have to stay
// alike, since the same shader bodies are joined to both.
#define PB_PS_HEAD "#version 450 core\nlayout(location = 0) out vec4 outColour;\n"

// The transform block (vertex slot 0).
#define PB_MVP_BLOCK                                                                                         \
    "layout(std140, binding = 0) uniform ModelViewProjectionConstantBuffer {\n"                              \
    "    mat4 model; mat4 view; mat4 projection; mat4 mvp; vec4 color_modulation; vec4 uv_tfm;\n"            \
    "};\n"

// The same buffer as the shading meshes read it.
#define PB_TRANSFORM_BLOCK                                                                                   \
    "layout(std140, binding = 0) uniform cbTransform {\n"                                                    \
    "    mat4 g_mWorld; mat4 g_mView; mat4 g_mProjection; mat4 g_mWorldViewProj; vec4 g_mColor;\n"           \
    "};\n"

// The inputs match what kVs0 to kVs5 write at locations 0 and 1, so a pixel shader built on this
// block can follow any of those six. Changing a location or a type here means changing it in all
// of them.
#define PB_SCREEN_IN                                                                                         \
    "layout(location = 0) in vec2 vUv;\n"                                                                    \
    "layout(location = 1) in vec4 vColour;\n"

namespace {

// ---- Vertex shaders ----

const char kVs0[] = PB_VS_HEAD PB_MVP_BLOCK R"(
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 2) in vec4 inColour;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
void main() {
    gl_Position = vec4(inPosition.xyz, 1.0) * projection;
    vUv = inUv + uv_tfm.xy;
    vColour = inColour;
}
)";

// Where kVs0 multiplies by the projection alone and takes its colour from the vertex, this one
// applies the whole mvp and takes one colour per draw from color_modulation. The normal is not
// used in the result, but it occupies location 1 because locations follow the elements of
// kLayout1, which puts the texture coordinates at 2.
const char kVs1[] = PB_VS_HEAD PB_MVP_BLOCK R"(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
void main() {
    gl_Position = vec4(inPosition, 1.0) * mvp;
    vUv = inUv + uv_tfm.xy;
    vColour = color_modulation;
}
)";

// For vertices without a normal: the texture coordinates move up to location 1, as in kLayout2.
// The outputs are worked out as in kVs1, so the same pixel shaders fit behind it.
const char kVs2[] = PB_VS_HEAD PB_MVP_BLOCK R"(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
void main() {
    gl_Position = vec4(inPosition, 1.0) * mvp;
    vUv = inUv + uv_tfm.xy;
    vColour = color_modulation;
}
)";

// The vertex colour is stored as bytes and reaches the shader as 0 to 1, then is scaled by the
// draw's colour. A byte of 255 with a modulation of 0.5 gives 0.5; a modulation of all ones leaves
// the vertex colour as stored.
const char kVs3[] = PB_VS_HEAD PB_MVP_BLOCK R"(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in vec4 inColour;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
void main() {
    gl_Position = vec4(inPosition, 1.0) * mvp;
    vUv = inUv + uv_tfm.xy;
    vColour = inColour * color_modulation;
}
)";

// Gives the same outputs as kVs1 for vertices that also carry a tangent. The tangent does not
// affect the result; it is declared so that the inputs line up with the four elements of kLayout4.
const char kVs4[] = PB_VS_HEAD PB_MVP_BLOCK R"(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in vec4 inTangent;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
void main() {
    gl_Position = vec4(inPosition, 1.0) * mvp;
    vUv = inUv + uv_tfm.xy;
    vColour = color_modulation;
}
)";

// The tangent at location 3 pushes the colour to location 4, one further than in kVs3. Apart from
// that shift the two shaders compute the same thing, so a change to how colour or texture offset
// is applied belongs in both.
const char kVs5[] = PB_VS_HEAD PB_MVP_BLOCK R"(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 3) in vec4 inTangent;
layout(location = 4) in vec4 inColour;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
void main() {
    gl_Position = vec4(inPosition, 1.0) * mvp;
    vUv = inUv + uv_tfm.xy;
    vColour = inColour * color_modulation;
}
)";

// Shading mesh: world position, normal, tangent and bitangent for the physically based shaders.
const char kVs15[] = PB_VS_HEAD PB_TRANSFORM_BLOCK R"(
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv0;
layout(location = 3) in vec2 inUv1;
layout(location = 4) in vec4 inColour;
layout(location = 5) in vec4 inTangent;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
layout(location = 2) out vec2 vUv1;
layout(location = 3) out vec3 vWorldPos;
layout(location = 4) out vec3 vNormal;
layout(location = 5) out vec3 vTangent;
layout(location = 6) out vec3 vBitangent;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    gl_Position = p * g_mWorldViewProj;
    vUv = inUv0;
    vUv1 = inUv1;
    vColour = inColour;
    vWorldPos = (p * g_mWorld).xyz;
    vNormal = normalize((vec4(inNormal, 0.0) * g_mWorld).xyz);
    vTangent = normalize((vec4(inTangent.xyz, 0.0) * g_mWorld).xyz);
    vBitangent = cross(vNormal, vTangent) * (inTangent.w < 0.0 ? -1.0 : 1.0);
}
)";

// Skinned shading mesh: up to 33 bone matrices (each already carries the world transform).
const char kVs16[] = PB_VS_HEAD PB_TRANSFORM_BLOCK R"(
layout(std140, binding = 2) uniform cbBones { mat4 bone[33]; };
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv0;
layout(location = 3) in vec2 inUv1;
layout(location = 4) in uvec4 inBones;
layout(location = 5) in vec3 inWeights;
layout(location = 6) in vec4 inColour;
layout(location = 7) in vec4 inTangent;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
layout(location = 2) out vec2 vUv1;
layout(location = 3) out vec3 vWorldPos;
layout(location = 4) out vec3 vNormal;
layout(location = 5) out vec3 vTangent;
layout(location = 6) out vec3 vBitangent;
void main() {
    vec4 w = vec4(inWeights, 1.0 - inWeights.x - inWeights.y - inWeights.z);
    uvec4 b = min(inBones, uvec4(32u));
    mat4 skin = bone[b.x] * w.x + bone[b.y] * w.y + bone[b.z] * w.z + bone[b.w] * w.w;
    vec4 world = vec4(inPosition, 1.0) * skin;
    gl_Position = world * g_mView * g_mProjection;
    vUv = inUv0;
    vUv1 = inUv1;
    vColour = inColour;
    vWorldPos = world.xyz;
    vNormal = normalize((vec4(inNormal, 0.0) * skin).xyz);
    vTangent = normalize((vec4(inTangent.xyz, 0.0) * skin).xyz);
    vBitangent = cross(vNormal, vTangent) * (inTangent.w < 0.0 ? -1.0 : 1.0);
}
)";

// Environment-mapped mesh (the layout of format 1).
const char kVs17[] = PB_VS_HEAD PB_MVP_BLOCK R"(
layout(std140, binding = 1) uniform cbEnv { mat4 boxInv; vec4 boxEye; vec4 m_worldEye; };
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;
layout(location = 0) out vec2 vUv;
layout(location = 1) out vec4 vColour;
layout(location = 2) out vec3 vWorldPos;
layout(location = 3) out vec3 vNormal;
layout(location = 4) out vec3 vBoxPos;
layout(location = 5) out vec3 vEye;
void main() {
    vec4 p = vec4(inPosition, 1.0);
    gl_Position = p * mvp;
    vUv = inUv + uv_tfm.xy;
    vColour = color_modulation;
    vec4 world = p * model;
    vWorldPos = world.xyz;
    vNormal = normalize((vec4(inNormal, 0.0) * model).xyz);
    vBoxPos = (world * boxInv).xyz;
    vEye = m_worldEye.xyz;
}
)";

// ---- Pixel shaders ----

const char kPsTextureTimesColour[] = PB_PS_HEAD PB_SCREEN_IN R"(
layout(binding = 0) uniform sampler2D simpleTexture;
void main() { outColour = texture(simpleTexture, vUv) * vColour; }
)";

// Dynamic light: rebuilds the scene position from the depth buffer and adds the light's colour,
// falling off with distance, times the scene colour. Four variants: perspective or orthographic
// projection, multisampled or single-sampled depth.
#define PB_LIGHT_COMMON                                                                                      \
    "layout(std140, binding = 8) uniform cbEnv {\n"                                                          \
    "    mat4 m_invView; vec4 m_position; vec4 m_color; vec4 m_size2i; vec4 m_depth_tfm;\n"                  \
    "    vec4 m_vx; vec4 m_vy; vec4 m_vc; vec4 m_vp; vec4 m_shadowMapInfo; vec4 m_limit;\n"                  \
    "};\n"                                                                                                   \
    "layout(binding = 0) uniform sampler2D sceneColour;\n"                                                   \
    "vec4 Light(float d) {\n"                                                                                \
    "    vec2 uv = gl_FragCoord.xy * m_size2i.zw;\n"                                                         \
    "    float dist = abs((m_depth_tfm.x * d + m_depth_tfm.y) / (m_depth_tfm.z * d + m_depth_tfm.w));\n"     \
    "    vec2 s = uv * 2.0 - 1.0;\n"                                                                         \
    "    float scale = mix(1.0, dist, m_vp.w);\n"                                                            \
    "    vec3 viewPos = vec3((s.x * m_vx.w + m_vc.x) * scale, (s.y * m_vy.w + m_vc.y) * scale, -dist);\n"    \
    "    vec3 world = (vec4(viewPos, 1.0) * m_invView).xyz;\n"                                               \
    "    float radius = max(m_size2i.y / 8000.0, 1e-4);\n"                                                   \
    "    float fall = clamp(1.0 - length(m_position.xyz - world) / radius, 0.0, 1.0);\n"                     \
    "    vec3 scene = texture(sceneColour, uv).rgb;\n"                                                       \
    "    return vec4(m_color.rgb * m_limit.rgb * (fall * fall) * (0.25 + scene), 1.0);\n"                    \
    "}\n"

// Light turns the depth into a distance through a ratio of two linear terms, rebuilds the view
// position with the view looking down negative z, and moves it to the world through m_invView. The
// radius is m_size2i.y / 8000: 16000 gives 2, so a point 1 away has a falloff of 0.5, squared to
// 0.25. Over a scene value of 0.5 that adds 0.25 * 0.75 = 0.1875 of the light's colour. Sample 0
// alone stands for the pixel's depth, even on an edge where the samples differ.
const char kPsLightPerspectiveMs[] = PB_PS_HEAD PB_LIGHT_COMMON R"(
layout(binding = 1) uniform sampler2DMS depth;
void main() { outColour = Light(texelFetch(depth, ivec2(gl_FragCoord.xy), 0).r); }
)";

// The sampler type has to match the depth texture, so single-sampled depth needs a shader of its
// own. The last argument of texelFetch is a mip level here, while in the multisampled variant it
// is a sample index; both are 0 but they mean different things.
const char kPsLightPerspective[] = PB_PS_HEAD PB_LIGHT_COMMON R"(
layout(binding = 1) uniform sampler2D depth;
void main() { outColour = Light(texelFetch(depth, ivec2(gl_FragCoord.xy), 0).r); }
)";

// Orthographic variants: the same shader reads the orthographic terms of the block.
const char kPsLightOrthoMs[] = PB_PS_HEAD PB_LIGHT_COMMON R"(
layout(binding = 1) uniform sampler2DMS depth;
void main() { outColour = Light(texelFetch(depth, ivec2(gl_FragCoord.xy), 0).r); }
)";

// The text equals kPsLightPerspective, and the block's data makes the difference. With m_vp.w at 1
// the scale equals the distance, so x and y spread as depth grows; with 0 the scale stays 1 and x
// and y do not depend on depth. An s.x * m_vx.w of 0.5 at distance 10 gives 5 in the first case
// and 0.5 in the second, before any m_vc.x offset.
const char kPsLightOrtho[] = PB_PS_HEAD PB_LIGHT_COMMON R"(
layout(binding = 1) uniform sampler2D depth;
void main() { outColour = Light(texelFetch(depth, ivec2(gl_FragCoord.xy), 0).r); }
)";

// Warp blends four corners given in order round the quad: p0 at (0,0), p1 at (1,0), p2 at (1,1)
// and p3 at (0,1). Setting each to its own corner leaves the picture unwarped, and the middle is
// the mean of all four. Both final shaders use this block but treat the light buffer differently:
// kPsFinal adds it to the scene, while kPsFinalAdjust multiplies the scene by it plus bright0c.
// With a black light buffer and a zero bright0c the first still shows the scene's colour and the
// second loses that term.
#define PB_FINAL_BLOCK                                                                                       \
    "layout(std140, binding = 8) uniform cbFinal {\n"                                                        \
    "    vec4 source0c; vec4 grey0c; vec4 bright0c; vec4 bright3c; vec4 threshold; vec4 tint; vec4 base;\n"  \
    "    vec4 p0; vec4 p1; vec4 p2; vec4 p3;\n"                                                              \
    "};\n"                                                                                                   \
    "layout(binding = 0) uniform sampler2D simpleTexture;\n"                                                 \
    "layout(binding = 1) uniform sampler2D lb;\n"                                                            \
    "layout(binding = 2) uniform sampler2D lb8;\n"                                                           \
    "vec2 Warp(vec2 uv) { return mix(mix(p0.xy, p1.xy, uv.x), mix(p3.xy, p2.xy, uv.x), uv.y); }\n"

// Final composite: scene colour with its grey share, plus the light buffer and the blurred bloom,
// then tint and base.
const char kPsFinal[] = PB_PS_HEAD PB_SCREEN_IN PB_FINAL_BLOCK R"(
void main() {
    vec2 uv = Warp(vUv);
    vec3 scene = texture(simpleTexture, uv).rgb;
    float grey = dot(scene, vec3(0.299, 0.587, 0.114));
    vec3 light = texture(lb, uv).rgb;
    vec3 bloom = texture(lb8, uv).rgb;
    vec3 c = scene * source0c.rgb + vec3(grey) * grey0c.rgb + light * (1.0 + bright0c.rgb) + bloom * bright3c.rgb * 8.0;
    outColour = vec4(c * tint.rgb + base.rgb, 1.0);
}
)";

// Two shaders use this block and read m_threshold in opposite senses. kPsDownsample subtracts it,
// so a mean of 0.9 with 0.8 leaves 0.1. kPsDownsampleAdd multiplies each tap by its second texture
// and subtracts one minus the threshold, so the same numbers leave 0.7. The cut is applied to the
// mean, not to each tap: one white tap among fifteen black ones averages 0.0625. The offsets are
// whole vec4 entries because std140 pads array elements to 16 bytes; the shaders read xy.
#define PB_DOWNSAMPLE_BLOCK                                                                                  \
    "layout(std140, binding = 8) uniform cbDownSample { vec4 m_threshold; vec4 m_offset[16]; };\n"           \
    "layout(binding = 0) uniform sampler2D simpleTexture;\n"

// Bright-pass downsample: the mean of 16 taps above the threshold.
const char kPsDownsample[] = PB_PS_HEAD PB_SCREEN_IN PB_DOWNSAMPLE_BLOCK R"(
void main() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i) sum += texture(simpleTexture, vUv + m_offset[i].xy).rgb;
    outColour = vec4(max(sum / 16.0 - m_threshold.rgb, vec3(0.0)), 1.0);
}
)";

// 5 x 5 Gaussian blur.
const char kPsGauss[] = PB_PS_HEAD PB_SCREEN_IN R"(
layout(std140, binding = 8) uniform cbGauss5x5 { vec4 m_g_weight[25]; vec4 m_g_offset[25]; };
layout(binding = 0) uniform sampler2D simpleTexture;
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 25; ++i) sum += texture(simpleTexture, vUv + m_g_offset[i].xy) * m_g_weight[i];
    outColour = vec4(sum.rgb, 1.0);
}
)";

// A cube map shown on a quad: the quad's coordinates pick a direction on the front face.
const char kPsCubeDisplay[] = PB_PS_HEAD PB_SCREEN_IN R"(
layout(binding = 0) uniform samplerCube simpleTexture;
void main() {
    vec3 dir = normalize(vec3(vUv.x * 2.0 - 1.0, 1.0 - vUv.y * 2.0, 1.0));
    outColour = texture(simpleTexture, dir, 1.0) * vColour;
}
)";

// Environment-mapped mesh: diffuse texture blended with the reflection in the environment cube.
// At low detail the cube is read at its top level: a level of detail that varies from pixel to
// pixel makes a software rasterizer sample one pixel at a time.
#define PB_ENV_MAPPED_HEAD                                                                                   \
    "layout(location = 0) in vec2 vUv;\n"                                                                    \
    "layout(location = 1) in vec4 vColour;\n"                                                                \
    "layout(location = 2) in vec3 vWorldPos;\n"                                                              \
    "layout(location = 3) in vec3 vNormal;\n"                                                                \
    "layout(location = 4) in vec3 vBoxPos;\n"                                                                \
    "layout(location = 5) in vec3 vEye;\n"                                                                   \
    "layout(std140, binding = 8) uniform cbEnv { vec4 reflectivity; vec4 isotropy; vec4 dummy_eye; };\n"     \
    "layout(binding = 0) uniform sampler2D texDiffuse;\n"                                                    \
    "layout(binding = 3) uniform samplerCube texEnv;\n"                                                      \
    "void main() {\n"                                                                                        \
    "    vec4 diffuse = texture(texDiffuse, vUv) * vColour;\n"                                               \
    "    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);\n"                                         \
    "    vec3 r = reflect(normalize(vWorldPos - vEye), n);\n"
// The head leaves main open and this closes it, so the text placed between them has to declare
// env. The blend weight is reflectivity.x held to 0 to 1, and a reflectivity.y below 1 counts as
// 1. With a weight of 0.25, a diffuse value of 0.4 and a reflection of 0.8, the result is 0.3 +
// 0.2 = 0.5. Alpha comes from the diffuse side, so reflection does not make a surface more opaque.
#define PB_ENV_MAPPED_TAIL                                                                                   \
    "    float k = clamp(reflectivity.x, 0.0, 1.0);\n"                                                       \
    "    outColour = vec4(mix(diffuse.rgb, env * max(reflectivity.y, 1.0), k), diffuse.a);\n"                \
    "}\n"
// The third argument of texture is a bias added to the mip level the hardware picks, not the level
// itself. A larger isotropy.x therefore reads smaller mips and blurs the reflection, which needs
// the cube to have its mip chain filled.
const char kPsEnvMapped[] =
    PB_PS_HEAD PB_ENV_MAPPED_HEAD "    vec3 env = texture(texEnv, r, isotropy.x).rgb;\n" PB_ENV_MAPPED_TAIL;
// The explicit level 0 takes the place of the biased lookup, so isotropy.x has no effect in this
// version. The blend with the diffuse colour is unchanged, and the constant block is the same for
// both.
const char kPsEnvMappedLow[] =
    PB_PS_HEAD PB_ENV_MAPPED_HEAD "    vec3 env = textureLod(texEnv, r, 0.0).rgb;\n" PB_ENV_MAPPED_TAIL;

// Physically based mesh shading. Bit 0 of the variant: normal map; bit 1: light map (second
// texture coordinates); the detail variant adds both and a detail layer.
#define PB_PBR_COMMON                                                                                        \
    "layout(location = 0) in vec2 vUv;\n"                                                                    \
    "layout(location = 1) in vec4 vColour;\n"                                                                \
    "layout(location = 2) in vec2 vUv1;\n"                                                                   \
    "layout(location = 3) in vec3 vWorldPos;\n"                                                              \
    "layout(location = 4) in vec3 vNormal;\n"                                                                \
    "layout(location = 5) in vec3 vTangent;\n"                                                               \
    "layout(location = 6) in vec3 vBitangent;\n"                                                             \
    "layout(std140, binding = 9) uniform cbEnv { vec4 s_reflectivity; vec4 s_isotropy; vec4 s_eye; };\n"     \
    "layout(std140, binding = 10) uniform cbDiffuse { vec4 diffuseL[10]; };\n"                               \
    "layout(binding = 0) uniform sampler2D texDiffuse;\n"                                                    \
    "layout(binding = 1) uniform sampler2D texNormal;\n"                                                     \
    "layout(binding = 2) uniform sampler2D texSpecula;\n"                                                    \
    "layout(binding = 3) uniform samplerCube texEnv;\n"                                                      \
    "layout(binding = 4) uniform sampler2D texLight;\n"                                                      \
    "vec3 Irradiance(vec3 n) {\n"                                                                            \
    "    vec3 c = diffuseL[0].rgb * 0.886227\n"                                                              \
    "           + (diffuseL[1].rgb * n.y + diffuseL[2].rgb * n.z + diffuseL[3].rgb * n.x) * 1.023328\n"      \
    "           + diffuseL[4].rgb * (0.858086 * n.x * n.y) + diffuseL[5].rgb * (0.858086 * n.y * n.z)\n"     \
    "           + diffuseL[6].rgb * (0.247708 * (3.0 * n.z * n.z - 1.0))\n"                                  \
    "           + diffuseL[7].rgb * (0.858086 * n.x * n.z) + diffuseL[8].rgb * (0.429043 * (n.x * n.x - "    \
    "n.y * n.y));\n"                                                                                         \
    "    return max(c * max(diffuseL[9].x, 1.0), vec3(0.0));\n"                                              \
    "}\n"                                                                                                    \
    "vec4 Shade(bool normalMap, bool lightMap, bool detail) {\n"                                             \
    "    vec4 albedo = texture(texDiffuse, vUv) * vColour;\n"                                                \
    "    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);\n"                                         \
    "    if (normalMap) {\n"                                                                                 \
    "        vec3 t = texture(texNormal, vUv).xyz * 2.0 - 1.0;\n"                                            \
    "        n = normalize(t.x * vTangent + t.y * vBitangent + t.z * n);\n"                                  \
    "    }\n"                                                                                                \
    "    vec4 spec = texture(texSpecula, vUv);\n"                                                            \
    "    vec3 v = normalize(s_eye.xyz - vWorldPos);\n"                                                       \
    "    vec3 r = reflect(-v, n);\n"                                                                         \
    "    float rough = clamp(1.0 - spec.a, 0.0, 1.0);\n"                                                     \
    "#ifdef PB_LOW_DETAIL\n"                                                                                 \
    "    vec3 env = Irradiance(r);\n"                                                                        \
    "#else\n"                                                                                                \
    "    vec3 env = textureLod(texEnv, r, rough * 6.0 + s_isotropy.x * 0.1).rgb;\n"                          \
    "#endif\n"                                                                                               \
    "    float fresnel = s_reflectivity.x + (1.0 - s_reflectivity.x) * pow(1.0 - max(dot(n, v), 0.0), "      \
    "5.0);\n"                                                                                                \
    "    vec3 light = Irradiance(n);\n"                                                                      \
    "    if (lightMap) light *= texture(texLight, vUv1).rgb * 2.0;\n"                                        \
    "    vec3 c = albedo.rgb * light + env * spec.rgb * fresnel * (1.0 + s_reflectivity.y);\n"               \
    "    if (detail) c *= texture(texNormal, vUv * 8.0).rgb * 2.0;\n"                                        \
    "    return vec4(c, albedo.a);\n"                                                                        \
    "}\n"

// With every flag off, Shade uses the interpolated normal, turned round on back faces. The
// specular texture's alpha sets the roughness: 0.5 reads the environment cube at level 3, plus a
// tenth of s_isotropy.x. The fresnel term rises from s_reflectivity.x when looking straight on to
// 1 at a grazing angle; a value of 0.04 becomes 0.07 where the dot product is 0.5.
const char kPsPbr0[] = PB_PS_HEAD PB_PBR_COMMON "void main() { outColour = Shade(false, false, false); }\n";
// Variant 1 turns on the light map, read through the second texture coordinates. It is doubled as
// it scales the irradiance, so a texel of 0.5 changes nothing, 1.0 doubles the light and 0 leaves
// just the reflection.
const char kPsPbr1[] = PB_PS_HEAD PB_PBR_COMMON "void main() { outColour = Shade(false, true, false); }\n";
// Variant 2 turns on the normal map. A texel is spread from 0 to 1 onto -1 to 1 and weighted along
// tangent, bitangent and normal, so (0.5, 0.5, 1) gives back the plain normal. The tangent axes
// come from kVs15 or kVs16, which normalize them; a zero tangent in the mesh would have no defined
// direction.
const char kPsPbr2[] = PB_PS_HEAD PB_PBR_COMMON "void main() { outColour = Shade(true, false, false); }\n";
// Variant 3 turns on both maps. The bent normal feeds the irradiance before the light map scales
// it, so bumps still show in surfaces lit by a light map.
const char kPsPbr3[] = PB_PS_HEAD PB_PBR_COMMON "void main() { outColour = Shade(true, true, false); }\n";
// The detail variant uses the light map but leaves normal mapping off, because texture unit 1
// supplies the detail layer here. That layer repeats eight times across the first texture
// coordinates and scales the finished colour, reflection included. A detail texel of 0.5 is
// neutral, as with the light map.
const char kPsPbrDetail[] =
    PB_PS_HEAD PB_PBR_COMMON "void main() { outColour = Shade(false, true, true); }\n";

// The same at low detail: the reflection is the ambient light in the reflected direction, not a
// lookup in the environment cube (whose per-pixel level of detail a software rasterizer samples
// one pixel at a time).
#define PB_PS_HEAD_LOW                                                                                       \
    "#version 450 core\n#define PB_LOW_DETAIL 1\nlayout(location = 0) out vec4 outColour;\n"
// PB_LOW_DETAIL swaps the cube lookup for Irradiance evaluated in the reflected direction. That
// function sums nine spherical-harmonic colours, cuts negative results to zero and scales by at
// least 1. Roughness and s_isotropy therefore have no effect, but the specular colour and the
// fresnel term still weigh the reflection.
const char kPsPbr0Low[] =
    PB_PS_HEAD_LOW PB_PBR_COMMON "void main() { outColour = Shade(false, false, false); }\n";
// The light map scales the diffuse irradiance alone, as at full detail, so the ambient reflection
// is not darkened by it.
const char kPsPbr1Low[] =
    PB_PS_HEAD_LOW PB_PBR_COMMON "void main() { outColour = Shade(false, true, false); }\n";
// The normal map bends the reflected direction as well as the surface normal, so bumps still vary
// the reflection, though softly, since the nine ambient colours hold no fine detail.
const char kPsPbr2Low[] =
    PB_PS_HEAD_LOW PB_PBR_COMMON "void main() { outColour = Shade(true, false, false); }\n";
// The flags have to stay the same as in kPsPbr3, because a slot number stands for one set of
// texture inputs at either detail level.
const char kPsPbr3Low[] =
    PB_PS_HEAD_LOW PB_PBR_COMMON "void main() { outColour = Shade(true, true, false); }\n";
// The detail layer is applied after the reflection is added, so it breaks up the smooth ambient
// reflection too.
const char kPsPbrDetailLow[] =
    PB_PS_HEAD_LOW PB_PBR_COMMON "void main() { outColour = Shade(false, true, true); }\n";
// PixelShaderSource indexes this with the slot minus 10, so the order has to mirror entries 10 to
// 14 of kPixel. Slot 12, for example, takes entry 2, which is normal mapped in both tables.
const char* const kPbrLow[5] = {kPsPbr0Low, kPsPbr1Low, kPsPbr2Low, kPsPbr3Low, kPsPbrDetailLow};

// Downsample that adds a second texture (the light-adjust chain).
const char kPsDownsampleAdd[] = PB_PS_HEAD PB_SCREEN_IN PB_DOWNSAMPLE_BLOCK R"(
layout(binding = 1) uniform sampler2D lbTexture;
void main() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i)
        sum += texture(simpleTexture, vUv + m_offset[i].xy).rgb * texture(lbTexture, vUv + m_offset[i].xy).rgb;
    outColour = vec4(max(sum / 16.0 - (vec3(1.0) - m_threshold.rgb), vec3(0.0)), 1.0);
}
)";

// Final composite of the light-adjust chain: the scene lit by the light buffer, bloom above the
// threshold.
const char kPsFinalAdjust[] = PB_PS_HEAD PB_SCREEN_IN PB_FINAL_BLOCK R"(
void main() {
    vec2 uv = Warp(vUv);
    vec3 scene = texture(simpleTexture, uv).rgb;
    float grey = dot(scene, vec3(0.299, 0.587, 0.114));
    vec3 light = texture(lb, uv).rgb;
    vec3 bloom = max(texture(lb8, uv).rgb - (vec3(1.0) - threshold.rgb), vec3(0.0));
    vec3 c = scene * source0c.rgb * (light + bright0c.rgb) + vec3(grey) * grey0c.rgb + bloom * bright3c.rgb;
    outColour = vec4(c * tint.rgb + base.rgb, 1.0);
}
)";

// Lamp colour matrix: the texture's four channels weight the four lamp colours.
#define PB_LAMP_COMMON                                                                                       \
    "layout(std140, binding = 9) uniform cbEnv { vec4 s_toneMap; };\n"                                       \
    "layout(std140, binding = 11) uniform cbColor { vec4 sColor[4]; };\n"                                    \
    "layout(binding = 0) uniform sampler2D simpleTexture;\n"                                                 \
    "vec4 Lamp(vec4 t) { return t.r * sColor[0] + t.g * sColor[1] + t.b * sColor[2] + t.a * sColor[3]; }\n"

// The texture holds weights, not colours: a texel of (1, 0, 0, 0) gives sColor[0], and (0.5, 0.5,
// 0, 0) gives the mean of the first two. The weights need not add up to 1, so the summed alpha can
// pass 1 and is clamped before the vertex alpha scales it. The colour part is left unclamped in
// the shader.
const char kPsLamp[] = PB_PS_HEAD PB_SCREEN_IN PB_LAMP_COMMON R"(
void main() {
    vec4 c = Lamp(texture(simpleTexture, vUv));
    outColour = vec4(c.rgb * vColour.rgb, clamp(c.a, 0.0, 1.0) * vColour.a);
}
)";

const char kPsLampLight[] = PB_PS_HEAD PB_SCREEN_IN PB_LAMP_COMMON R"(
layout(binding = 1) uniform sampler2D lightTexture;
void main() {
    vec4 c = Lamp(texture(simpleTexture, vUv)) * texture(lightTexture, vUv);
    outColour = vec4(c.rgb * vColour.rgb, clamp(c.a, 0.0, 1.0) * vColour.a);
}
)";

// The finished picture shown in a window: drawn opaque, as it would show blended over black.
const char kPsPresent[] = PB_PS_HEAD PB_SCREEN_IN R"(
layout(binding = 0) uniform sampler2D simpleTexture;
void main() {
    vec4 c = texture(simpleTexture, vUv) * vColour;
    outColour = vec4(c.rgb * c.a, 1.0);
}
)";

// Reads no texture, so whatever is bound to the units does not matter. The texture coordinates
// remain in the interface so that the usual vertex shaders fit in front of it.
const char kPsFlat[] = PB_PS_HEAD PB_SCREEN_IN R"(
void main() { outColour = vColour; }
)";

// Indexed by the vertex format, with the same numbers as VertexLayout. Formats 6 to 14 have
// neither a shader nor a layout. A new format needs an entry in both places, and the shader's
// input locations have to follow the order of the layout's elements.
const char* const kVertex[18] = {kVs0,    kVs1,    kVs2,    kVs3,    kVs4,    kVs5,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, kVs15,   kVs16,   kVs17};

// The position in this table is the slot number callers use, so entries cannot be reordered or
// removed without changing them. Slots 0, 1 and 20 share one source. Slots 2 and 3 pair with 21
// and 22: multisampled depth first, then single-sampled, for perspective and then orthographic
// projection.
const char* const kPixel[23] = {
    kPsTextureTimesColour, // 0
    kPsTextureTimesColour, // 1
    kPsLightPerspectiveMs, // 2
    kPsLightPerspective,   // 3
    kPsFinal,              // 4
    kPsDownsample,         // 5
    kPsGauss,              // 6
    kPsCubeDisplay,        // 7
    kPsEnvMapped,          // 8
    kPsPresent,            // 9
    kPsPbr0,               // 10
    kPsPbr1,               // 11
    kPsPbr2,               // 12
    kPsPbr3,               // 13
    kPsPbrDetail,          // 14
    kPsDownsampleAdd,      // 15
    kPsFinalAdjust,        // 16
    kPsLamp,               // 17
    kPsLampLight,          // 18
    kPsFlat,               // 19
    kPsTextureTimesColour, // 20
    kPsLightOrthoMs,       // 21
    kPsLightOrtho,         // 22
};

// ---- Input layouts ----

const GpuInputElement kLayout0[] = {{"POSITION", 0, kGpuFormatRGBA32Float, 0, 0},
                                    {"TEXCOORD", 0, kGpuFormatRG32Float, 0, 16},
                                    {"COLOR", 0, kGpuFormatRGBA32Float, 0, 32}};
// The position takes three floats here, not the four of kLayout0, so the next element starts at
// byte 12 instead of 16. The vertex ends at byte 32; the offsets are written by hand and have to
// agree with the mesh data.
const GpuInputElement kLayout1[] = {{"POSITION", 0, kGpuFormatRGB32Float, 0, 0},
                                    {"NORMAL", 0, kGpuFormatRGB32Float, 0, 12},
                                    {"TEXCOORD", 0, kGpuFormatRG32Float, 0, 24}};
// The smallest vertex, ending at byte 20. The elements come in the order kVs2 numbers its
// locations: position 0, texture coordinates 1.
const GpuInputElement kLayout2[] = {{"POSITION", 0, kGpuFormatRGB32Float, 0, 0},
                                    {"TEXCOORD", 0, kGpuFormatRG32Float, 0, 12}};
// The first 32 bytes are laid out as in kLayout1, with a four-byte colour after them, ending at
// 36. The Unorm format turns each byte into 0 to 1, which is why kVs3 can declare the colour as a
// float vector.
const GpuInputElement kLayout3[] = {{"POSITION", 0, kGpuFormatRGB32Float, 0, 0},
                                    {"NORMAL", 0, kGpuFormatRGB32Float, 0, 12},
                                    {"TEXCOORD", 0, kGpuFormatRG32Float, 0, 24},
                                    {"COLOR", 0, kGpuFormatRGBA8Unorm, 0, 32}};
// The tangent takes the place the colour has in kLayout3, at byte 32, and fills four floats, so
// the vertex ends at 48. The two layouts are not interchangeable although both have four elements.
const GpuInputElement kLayout4[] = {{"POSITION", 0, kGpuFormatRGB32Float, 0, 0},
                                    {"NORMAL", 0, kGpuFormatRGB32Float, 0, 12},
                                    {"TEXCOORD", 0, kGpuFormatRG32Float, 0, 24},
                                    {"TANGENT", 0, kGpuFormatRGBA32Float, 0, 32}};
// The colour follows the tangent at byte 48 and the vertex ends at 52. The order differs from
// kLayout15, where the colour comes before the tangent.
const GpuInputElement kLayout5[] = {{"POSITION", 0, kGpuFormatRGB32Float, 0, 0},
                                    {"NORMAL", 0, kGpuFormatRGB32Float, 0, 12},
                                    {"TEXCOORD", 0, kGpuFormatRG32Float, 0, 24},
                                    {"TANGENT", 0, kGpuFormatRGBA32Float, 0, 32},
                                    {"COLOR", 0, kGpuFormatRGBA8Unorm, 0, 48}};
// The two TEXCOORD entries are told apart by their semantic index, 0 for the surface textures and
// 1 for the light map. The colour ends at byte 44, where the tangent begins. Its fourth component
// carries a sign: below zero, kVs15 flips the bitangent, which mirrored texture mapping needs.
const GpuInputElement kLayout15[] = {
    {"POSITION", 0, kGpuFormatRGB32Float, 0, 0}, {"NORMAL", 0, kGpuFormatRGB32Float, 0, 12},
    {"TEXCOORD", 0, kGpuFormatRG32Float, 0, 24}, {"TEXCOORD", 1, kGpuFormatRG32Float, 0, 32},
    {"COLOR", 0, kGpuFormatRGBA8Unorm, 0, 40},   {"TANGENT", 0, kGpuFormatRGBA32Float, 0, 44}};
// The bone indices use an integer format because kVs16 declares them as uvec4; a Unorm format
// would deliver fractions. Three weights are stored and the shader takes the fourth as the
// remainder: 0.5, 0.3 and 0.1 leave 0.1. Indices above 32 are held to 32, the last of the 33
// bones.
const GpuInputElement kLayout16[] = {
    {"POSITION", 0, kGpuFormatRGB32Float, 0, 0},     {"NORMAL", 0, kGpuFormatRGB32Float, 0, 12},
    {"TEXCOORD", 0, kGpuFormatRG32Float, 0, 24},     {"TEXCOORD", 1, kGpuFormatRG32Float, 0, 32},
    {"BLENDINDICES", 0, kGpuFormatRGBA8Uint, 0, 40}, {"BLENDWEIGHT", 0, kGpuFormatRGB32Float, 0, 44},
    {"COLOR", 0, kGpuFormatRGBA8Unorm, 0, 56},       {"TANGENT", 0, kGpuFormatRGBA32Float, 0, 60}};

} // namespace

const char* VertexShaderSource(int32_t slot) {
    // Null comes back both for a slot out of range and for an empty entry in the table, so a
    // caller has to test the result before compiling it.
    return slot >= 0 && slot < 18 ? kVertex[slot] : nullptr;
}

const char* PixelShaderSource(int32_t slot, int32_t lowDetail) {
    // Any nonzero lowDetail counts. Low detail has its own source for slot 8 and slots 10 to 14;
    // the remaining slots fall through to the common table and draw the same at both levels.
    if (lowDetail && slot == 8) return kPsEnvMappedLow;
    if (lowDetail && slot >= 10 && slot <= 14) return kPbrLow[slot - 10];
    // The range test guards the table for the slots not handled above: 23 and negative numbers
    // give null instead of reading outside it.
    return slot >= 0 && slot < 23 ? kPixel[slot] : nullptr;
}

const GpuInputElement* VertexLayout(int32_t format, uint32_t* count) {
    const GpuInputElement* e = nullptr;
    uint32_t n = 0;
    // The counts are typed by hand beside each array, so adding an element to a layout means
    // raising its n here too. A count left too small would drop the last inputs, and one too large
    // would read past the array.
    switch (format) {
    case 0:
        e = kLayout0, n = 3;
        break;
    case 1:
    // Format 17 is stored like format 1 and differs in its vertex shader: kVs17 reads the same
    // three inputs and also works out the world position, normal and eye for reflections.
    case 17:
        e = kLayout1, n = 3;
        break;
    case 2:
        e = kLayout2, n = 2;
        break;
    case 3:
        e = kLayout3, n = 4;
        break;
    case 4:
        e = kLayout4, n = 4;
        break;
    case 5:
        e = kLayout5, n = 5;
        break;
    case 15:
        e = kLayout15, n = 6;
        break;
    case 16:
        e = kLayout16, n = 8;
        break;
    default:
        break;
    }
    // Written for an unknown format as well, so the caller finds 0 next to the null pointer and
    // not an old value. A null count is allowed for callers that want just the elements.
    if (count) *count = n;
    return e;
}

#undef PB_VS_HEAD
#undef PB_PS_HEAD
#undef PB_PS_HEAD_LOW
#undef PB_ENV_MAPPED_HEAD
#undef PB_ENV_MAPPED_TAIL
#undef PB_MVP_BLOCK
#undef PB_TRANSFORM_BLOCK
#undef PB_SCREEN_IN
#undef PB_LIGHT_COMMON
#undef PB_FINAL_BLOCK
#undef PB_DOWNSAMPLE_BLOCK
#undef PB_PBR_COMMON
#undef PB_LAMP_COMMON
