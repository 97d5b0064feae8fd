/*
 * Holds the GLSL 1.20 sources as pieces that make a full shader only when joined: a prefix, the
 * common text of that stage, then one text with main(). The order matters, because the main texts
 * call functions and read uniforms that the common texts declare. A vertex text passes its results
 * on through varyings, so the fragment text paired with it may read only those it writes, under
 * the same name and type. Fog, alpha test and light count are fixed by defines at compile time.
 */
#include "Files/Graphics_API/CommonOpenGL/BuiltinShaders.h"

namespace builtin_shaders {

// GLSL wants #version ahead of everything but blanks and comments, so this goes first and other
// defines follow it. LOWPREC is defined as nothing, which makes the precision marks in the texts
// below vanish.
const char* const kVertexPrefix = "#version 120\n#define LOWPREC \n";
const char* const kFragmentPrefix = "#version 120\n#define HIGHPREC \n#define LOWPREC \n";

// USE_FOG and MAX_VS_LIGHTS count only if defined before this text. The fog factor is left
// unclamped for the fragment stage: start 100 and reciprocal range 0.0025 give 0.5 at view depth
// 300. DoLighting sums every light slot without asking whether it is enabled, so an unused slot
// must hold a black colour. The normal is negated because light vectors run from the light to the
// surface. Ambient is added after the vertex colour is multiplied in, so it is not tinted: colour
// 0.5, lights 0.8 and ambient 0.2 give 0.6. Alpha stays the vertex's own.
const char* const kVertexCommon = R"(
#define MATRIX_VIEW 0
#define MATRIX_PROJECTION 1
#define MATRIX_WORLD 2
#define MATRIX_WORLD_VIEW 3
#define MATRIX_WORLD_VIEW_PROJECTION 4
#define MATRICES_MAX 5
uniform mat4 qx_Matrices[MATRICES_MAX];
uniform bool qx_LightingEnabled;
uniform bool qx_VS_FogEnabled;
uniform float qx_FogStart;
uniform float qx_RcpFogRange;
#ifndef MAX_VS_LIGHTS
#define MAX_VS_LIGHTS 8
#endif
#define MIRROR_WIN32_LIGHTING_EQUATION
struct LightEnv {
    vec4 ambientcol;
    vec4 m_dirLights_dir[MAX_VS_LIGHTS];
    vec4 m_dirLights_diffusecol[MAX_VS_LIGHTS];
    vec4 m_pointLights_posrange[MAX_VS_LIGHTS];
    vec4 m_pointLights_diffusecol[MAX_VS_LIGHTS];
};
uniform LightEnv u_LightEnv;
float CalcFogFactor(vec4 pos) {
#ifdef USE_FOG
    vec4 viewpos = qx_Matrices[MATRIX_WORLD_VIEW] * pos;
    return (viewpos.z - qx_FogStart) * qx_RcpFogRange;
#else
    return 0.0;
#endif
}
vec4 DoDirLight(vec3 ws_normal, vec4 dir, vec4 diffusecol) {
    float dotresult = dot(ws_normal, dir.xyz);
    return max(0.0, dotresult) * diffusecol;
}
vec4 DoPointLight(vec3 ws_pos, vec3 ws_normal, vec4 posrange, vec4 diffusecol) {
    vec3 diffvec = ws_pos - posrange.xyz;
    float veclen = length(diffvec);
    diffvec /= veclen;
#ifdef MIRROR_WIN32_LIGHTING_EQUATION
    float atten = veclen < posrange.w ? 1.0 : 0.0;
#else
    float atten = clamp(1.0 - veclen / posrange.w, 0.0, 1.0);
#endif
    float dotresult = dot(ws_normal, diffvec);
    return max(0.0, dotresult) * atten * diffusecol;
}
vec4 DoLighting(vec4 vertexcolour, vec4 objectspacepos, vec3 objectspacenormal) {
    vec3 ws_normal = -normalize((qx_Matrices[MATRIX_WORLD] * vec4(objectspacenormal, 0.0)).xyz);
    vec3 ws_pos = (qx_Matrices[MATRIX_WORLD] * objectspacepos).xyz;
    vec4 accumcol = vec4(0.0);
    for (int i = 0; i < MAX_VS_LIGHTS; i++)
        accumcol += DoDirLight(ws_normal, u_LightEnv.m_dirLights_dir[i], u_LightEnv.m_dirLights_diffusecol[i]);
    for (int i = 0; i < MAX_VS_LIGHTS; i++)
        accumcol += DoPointLight(ws_pos, ws_normal, u_LightEnv.m_pointLights_posrange[i], u_LightEnv.m_pointLights_diffusecol[i]);
    accumcol *= vertexcolour;
    accumcol += u_LightEnv.ambientcol;
    accumcol = min(vec4(1.0), accumcol);
    accumcol.a = vertexcolour.a;
    return accumcol;
}
)";

// The alpha test also drops a fragment whose alpha equals the reference, so a reference of 0
// removes fully transparent ones. Fog is clamped here, after interpolation, and mixes only rgb,
// which leaves alpha as it was for blending.
const char* const kFragmentCommon = R"(
uniform sampler2D qx_BaseTexture;
uniform bool qx_PS_FogEnabled;
uniform vec4 qx_FogColour;
uniform bool qx_AlphaTestEnabled;
uniform float qx_AlphaRefValue;
void DoAlphaTest(vec4 colour) {
#ifdef USE_ALPHATEST
    if (colour.a <= qx_AlphaRefValue) discard;
#endif
}
void DoFog(inout vec4 colour, float fogval) {
#ifdef USE_FOG
    colour.rgb = mix(colour.rgb, qx_FogColour.rgb, clamp(fogval, 0.0, 1.0));
#endif
}
)";

// For vertices without a texture coordinate. v_fFog is written even without USE_FOG, when it is 0,
// because kFragmentPC reads it in every variant.
const char* const kVertexPC = R"(
attribute vec3 in_Position;
attribute LOWPREC vec4 in_Colour;
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    gl_Position = qx_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = in_Colour;
    v_fFog = CalcFogFactor(pos);
}
)";

// Also serves kFragmentT, which reads only v_vTexcoord; varyings that a fragment text does not
// declare do no harm.
const char* const kVertexPCT = R"(
attribute vec3 in_Position;
attribute LOWPREC vec4 in_Colour;
attribute vec2 in_TextureCoord;
varying LOWPREC vec4 v_vColour;
varying vec2 v_vTexcoord;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    gl_Position = qx_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = in_Colour;
    v_vTexcoord = in_TextureCoord;
    v_fFog = CalcFogFactor(pos);
}
)";

// Light is worked out at the corners and interpolated, so a point light that reaches no corner of
// a triangle leaves no mark inside it. The world matrix must be current along with the combined
// one, since lighting is done in world space.
const char* const kVertexLit = R"(
attribute vec3 in_Position;
attribute vec3 in_Normal;
attribute LOWPREC vec4 in_Colour;
attribute vec2 in_TextureCoord;
varying LOWPREC vec4 v_vColour;
varying vec2 v_vTexcoord;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    gl_Position = qx_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = DoLighting(in_Colour, pos, in_Normal);
    v_vTexcoord = in_TextureCoord;
    v_fFog = CalcFogFactor(pos);
}
)";

const char* const kFragmentPC = R"(
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 colour = v_vColour;
    DoAlphaTest(colour);
    DoFog(colour, v_fFog);
    gl_FragColor = colour;
}
)";

// The test sees the product, not the texel: vertex alpha 0.5 and texel alpha 0.8 make 0.4, which a
// reference of 0.5 discards.
const char* const kFragmentPCT = R"(
varying LOWPREC vec4 v_vColour;
varying vec2 v_vTexcoord;
varying float v_fFog;
void main() {
    vec4 colour = v_vColour * texture2D(qx_BaseTexture, v_vTexcoord);
    DoAlphaTest(colour);
    DoFog(colour, v_fFog);
    gl_FragColor = colour;
}
)";

// Texture alone: for batches whose vertices are all opaque white, where the
// colour product above gives the texel unchanged.
const char* const kFragmentT = R"(
varying vec2 v_vTexcoord;
void main() {
    gl_FragColor = texture2D(qx_BaseTexture, v_vTexcoord);
}
)";

// A batch spanning several textures: each vertex names its texture (0 the
// base texture, 1 to 3 the pages after it). The position and the texture
// coordinate are worked out as in the one-texture programs, so the same
// fragments are covered and sample the same texels.
const char* const kVertexPaged = R"(
attribute vec3 in_Position;
attribute LOWPREC vec4 in_Colour;
attribute vec2 in_TextureCoord;
attribute float in_Page;
varying LOWPREC vec4 v_vColour;
varying vec2 v_vTexcoord;
varying float v_fPage;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    gl_Position = qx_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = in_Colour;
    v_vTexcoord = in_TextureCoord;
    v_fPage = in_Page;
}
)";

// Every page is sampled and the vertex's page chosen after: a sample taken
// under a branch that differs between neighbouring fragments would have no
// sound derivatives for its level of detail. Both paged programs start with it.
#define QX_PAGE_TEXEL \
    "varying vec2 v_vTexcoord;\n" \
    "varying float v_fPage;\n" \
    "uniform sampler2D qx_Page1;\n" \
    "uniform sampler2D qx_Page2;\n" \
    "uniform sampler2D qx_Page3;\n" \
    "vec4 PageTexel() {\n" \
    "    vec4 t0 = texture2D(qx_BaseTexture, v_vTexcoord);\n" \
    "    vec4 t1 = texture2D(qx_Page1, v_vTexcoord);\n" \
    "    vec4 t2 = texture2D(qx_Page2, v_vTexcoord);\n" \
    "    vec4 t3 = texture2D(qx_Page3, v_vTexcoord);\n" \
    "    return v_fPage < 0.5 ? t0 : v_fPage < 1.5 ? t1 : v_fPage < 2.5 ? t2 : t3;\n" \
    "}\n"

const char* const kFragmentPagedPCT = QX_PAGE_TEXEL R"(
varying LOWPREC vec4 v_vColour;
void main() {
    gl_FragColor = v_vColour * PageTexel();
}
)";

// The same without the colour product, for opaque white batches.
const char* const kFragmentPagedT = QX_PAGE_TEXEL R"(
void main() {
    gl_FragColor = PageTexel();
}
)";

#undef QX_PAGE_TEXEL

}  // namespace builtin_shaders
