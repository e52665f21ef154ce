/*
 * Supplies the GLSL text that the renderer joins into programs. A material program combines
 * COMMON, the stage heads and mains, and the material's own vertex() or fragment(). Sky light
 * feeds a radiance map, which tints the fog through a small aerial image, and opaque depth feeds
 * the shadow mask and the occlusion passes. Occlusion and glow meet the colour in COMPOSITE, whose
 * output EDGE_AA can smooth. Sources without a #version line need one put before them; in the
 * others, defines must go after it. The std140 blocks must match the CPU's layout field by field.
 */
#pragma once
// GLSL sources of the renderer: the template that wraps every material shader, the built-in
// shaders written in the same format, and the internal full-screen passes.

namespace lum::glsl {

// Shared by both stages of every material program and by the sky programs.
inline constexpr const char* COMMON = R"GLSL(
#ifndef LUM_DIR_LIGHTS
#define LUM_DIR_LIGHTS 0
#endif
layout(std140) uniform LumFrame {
  mat4 VIEW;
  mat4 PROJECTION;
  mat4 VIEW_PROJECTION;
  mat4 INV_VIEW;
  mat4 INV_PROJECTION;
  vec4 lum_camera;          // xyz position, w time
  vec4 lum_viewport;        // xy size in pixels, zw reciprocal
  vec4 lum_dir_dir[4];      // xyz toward the light, w 1 when it casts the shadows
  vec4 lum_dir_color[4];    // rgb colour times energy
  vec4 lum_counts;          // x directional lights, y cascades, z shadow fade start, w shadow distance
  mat4 lum_shadow_mat[4];
  vec4 lum_shadow_split;    // far distance of each cascade
  vec4 lum_shadow_bias[4];  // x depth bias, y normal offset (m), z filter radius (uv), w blend zone (m)
  vec4 lum_fog;             // rgb colour, a density
  vec4 lum_fog2;            // x aerial perspective, y on
  vec4 lum_ambient;         // rgb flat colour times energy, a sky contribution
  vec4 lum_ambient2;        // x ambient energy
  vec4 lum_main_light;      // xyz toward the first directional light, w 1 when there is one
  vec4 lum_main_color;      // rgb colour times energy
  vec4 lum_ambient_cube[6]; // sky light reaching surfaces facing +x, -x, +y, -y, +z, -z
  vec4 lum_tonemap;         // x exposure, y 1 / filmic white (frames drawn straight to the output)
  vec4 lum_adjust;          // brightness, contrast, saturation
};
layout(std140) uniform LumPass {
  mat4 lum_pass_view_projection;
};
#define TIME (lum_camera.w)
#define CAMERA_POSITION (lum_camera.xyz)
#define VIEWPORT_SIZE (lum_viewport.xy)
#define LIGHT_DIRECTION (lum_main_light.xyz)
#define LIGHT_COLOR (lum_main_color.rgb)
#define PI 3.14159265358979

// Close fits of the sRGB curves (within half a step of 255 and two steps of 255): pow costs
// the software rasteriser dearly and these run for every pixel.
vec3 srgb_to_linear(vec3 c) {
  return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878);
}
vec3 linear_to_srgb(vec3 c) {
  c = max(c, vec3(0.0));
  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
  return max(0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * c, vec3(0.0));
}
float fog_amount(vec3 world_position) {
  if (lum_fog2.y < 0.5) return 0.0;
  float d = length(world_position - CAMERA_POSITION);
  return 1.0 - exp(-lum_fog.a * d);
}
struct Vertex {
  vec3 position;         // world space; move it to displace the vertex
  vec3 normal;           // world space
  vec3 local_position;   // model space (after skinning), read only
  vec3 origin;           // world position of the object's (or instance's) origin
  mat4 model;            // model matrix, instance transform included
  vec4 color;            // vertex colour times instance colour, as stored (sRGB rgb, alpha = sway weight)
  vec2 uv;
  vec4 instance_color;
  vec4 instance_custom;
  vec4 custom;           // free: passed on to the fragment
};
uniform sampler2DShadow lum_shadow_map;
uniform sampler2D lum_sky_radiance;
uniform sampler2D lum_aerial;  // the fog's aerial colour across the screen, for this frame's view
uniform int lum_unshaded;
uniform int lum_fog_on;
uniform int lum_omni_count;
uniform vec4 lum_omni_pos[4];    // xyz position, w range
uniform vec4 lum_omni_color[4];  // rgb colour times energy, w attenuation exponent
struct Fragment {
  // inputs
  vec3 world_position;
  vec3 normal;           // world space, unit, turned toward the viewer on back faces
  vec3 local_position;
  vec4 color;            // vertex colour times instance colour, as stored
  vec2 uv;
  vec4 instance_color;
  vec4 instance_custom;
  vec4 custom;
  vec3 view_dir;         // unit, from the surface toward the camera
  float view_distance;
  vec2 screen_uv;
  bool front_facing;
  // outputs (linear colour)
  vec3 albedo;           // default 1
  float alpha;           // default 1; used by transparent materials
  vec3 emission;         // default 0; added after lighting, may exceed 1 to glow
  float ao;              // default 1; scales the ambient light
};

// Sky light arriving from a direction; blur 0 (sharp) to 1 (the whole hemisphere).
vec3 sky_radiance(vec3 dir, float blur) {
  dir = normalize(dir);
  vec2 uv = vec2(atan(dir.x, dir.z) / (2.0 * PI) + 0.5, acos(clamp(dir.y, -1.0, 1.0)) / PI);
  return textureLod(lum_sky_radiance, uv, blur * 5.0).rgb;
}

float lum_shadow_tap(int c, vec3 p) {
  return texture(lum_shadow_map, p);
}

// The main light's visibility at a point through cascade c. The point moves off the surface
// along its normal by the filter's reach times the sine of the light's slant, and its depth by a
// bias growing with the slant's tangent: a surface then never shades itself with the texels its
// own filter reaches, however steeply the light grazes it.
float shadow_cascade(int c, vec3 world_position, vec3 normal, float ndl) {
  float sin_t = sqrt(max(1.0 - ndl * ndl, 0.0));
  float tan_t = min(sin_t / max(ndl, 0.05), 6.0);
  vec3 wp = world_position + normal * (lum_shadow_bias[c].y * sin_t);
  vec4 sp = lum_shadow_mat[c] * vec4(wp, 1.0);
  sp.z -= lum_shadow_bias[c].x * (1.0 + tan_t);
#ifdef LUM_SOFT_SHADOWS
  float r = lum_shadow_bias[c].z * 0.5;
  return (texture(lum_shadow_map, sp.xyz + vec3(-r, -r, 0.0)) + texture(lum_shadow_map, sp.xyz + vec3(r, -r, 0.0)) +
          texture(lum_shadow_map, sp.xyz + vec3(-r, r, 0.0)) + texture(lum_shadow_map, sp.xyz + vec3(r, r, 0.0))) * 0.25;
#else
  return texture(lum_shadow_map, sp.xyz);
#endif
}

// 1 where the main light reaches the point, 0 in full shadow. One bilinear comparison (a 2x2
// filter) per point, four with LUM_SOFT_SHADOWS; near the end of a cascade the next one is read
// too and the two are mixed by distance (a screen dither there left a crosshatch on edges).
float shadow_at(vec3 world_position, vec3 normal) {
  int count = int(lum_counts.y);
  if (count == 0) return 1.0;
  float depth = dot(world_position - CAMERA_POSITION, -INV_VIEW[2].xyz);
  if (depth > lum_counts.w) return 1.0;
  int c = 0;
  while (c < count - 1 && depth > lum_shadow_split[c]) c++;
  float ndl = clamp(dot(normal, lum_main_light.xyz), 0.0, 1.0);
#ifdef FRAGMENT_STAGE
  float zone = lum_shadow_bias[c].w;
  float t = c < count - 1 && zone > 0.0 ? clamp((depth - (lum_shadow_split[c] - zone)) / zone, 0.0, 1.0) : 0.0;
  // The next cascade as a second turn of a loop, not behind an if: the software rasteriser runs
  // both sides of an if for every pixel, but leaves a loop as soon as none of its pixels goes on,
  // so only blocks that reach a blend zone pay for the second read.
  int last = t > 0.0 ? c + 1 : c;
  float s = 1.0;
  int k = c;
  do {
    float v = shadow_cascade(k, world_position, normal, ndl);
    s = k == c ? v : mix(s, v, t);
    k++;
  } while (k <= last);
#else
  float s = shadow_cascade(c, world_position, normal, ndl);
#endif
  float fade = clamp((depth - lum_counts.z) / max(lum_counts.w - lum_counts.z, 0.001), 0.0, 1.0);
  return mix(s, 1.0, fade);
}

#if defined(LUM_SHADOW_MASK) && defined(FRAGMENT_STAGE)
// The sun's shadow as drawn once per half-size texel (SHADOW_MASK_FRAGMENT): r the light, g the
// view depth there. One bilinear read where the depth read with it agrees with the pixel's; across
// a depth edge, the four texels around the pixel each weighed down as its depth leaves the
// pixel's, so a wall's shadow does not bleed onto the ground behind its edge. The edge's reads sit
// in a loop run once or not at all: the software rasteriser skips it for blocks with no edge.
uniform sampler2D lum_shadow_mask;
float shadow_from_mask(vec3 world_position) {
  float d = dot(world_position - CAMERA_POSITION, -INV_VIEW[2].xyz);
  ivec2 size = textureSize(lum_shadow_mask, 0);
  // Texel i holds the pixel 2i: a pixel's place among the texels is half its own.
  vec2 s = texture(lum_shadow_mask, (gl_FragCoord.xy + 0.5) * 0.5 / vec2(size)).rg;
  float tol = 0.03 * d + 0.05;
  int edge = abs(s.g - d) > tol ? 1 : 0;
  for (int i = 0; i < edge; i++) {
    ivec2 q = ivec2(gl_FragCoord.xy);
    ivec2 b = q >> 1;
    ivec2 m = size - 1;
    vec2 f = vec2(q & 1) * 0.5;
    vec2 s00 = texelFetch(lum_shadow_mask, min(b, m), 0).rg;
    vec2 s10 = texelFetch(lum_shadow_mask, min(b + ivec2(1, 0), m), 0).rg;
    vec2 s01 = texelFetch(lum_shadow_mask, min(b + ivec2(0, 1), m), 0).rg;
    vec2 s11 = texelFetch(lum_shadow_mask, min(b + ivec2(1, 1), m), 0).rg;
    vec4 dz = abs(vec4(s00.g, s10.g, s01.g, s11.g) - d);
    vec4 w = vec4((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y) *
             clamp(1.0 - dz / tol, 0.0, 1.0);
    // Where none is near (a thin post), the nearest in depth.
    w += 1e-4 * tol / (tol + dz * 100.0);
    s.r = dot(w, vec4(s00.r, s10.r, s01.r, s11.r)) / dot(w, vec4(1.0));
  }
  return s.r;
}
#endif

// The blur of the sky that tints the fog toward a point.
#define LUM_AERIAL_BLUR 0.55

// The sky's light toward a point, as the fog takes it on. From the frame's camera that direction
// is the view ray through the pixel, and the blurred sky changes slowly across the screen: a
// small image of it per view (drawn by sky_radiance) gives the colour for one bilinear read,
// where the direct look-up costs every pixel a normalize, two arc functions and a trilinear read.
vec3 aerial_color(vec3 world_position) {
#ifdef FRAGMENT_STAGE
  return texture(lum_aerial, gl_FragCoord.xy * lum_viewport.zw).rgb;
#else
  return sky_radiance(world_position - CAMERA_POSITION, LUM_AERIAL_BLUR);
#endif
}

vec3 apply_fog(vec3 color, vec3 world_position) {
  float f = fog_amount(world_position);
  if (f <= 0.0) return color;
  vec3 fc = lum_fog.rgb;
  if (lum_fog2.x > 0.0) fc = mix(fc, aerial_color(world_position), lum_fog2.x);
  return mix(color, fc, f);
}

// The sky's light on a surface of normal n (the whole visible half of the sky, blurred).
vec3 sky_ambient(vec3 n) {
  vec3 n2 = n * n;
  return n2.x * (n.x >= 0.0 ? lum_ambient_cube[0].rgb : lum_ambient_cube[1].rgb) +
         n2.y * (n.y >= 0.0 ? lum_ambient_cube[2].rgb : lum_ambient_cube[3].rgb) +
         n2.z * (n.z >= 0.0 ? lum_ambient_cube[4].rgb : lum_ambient_cube[5].rgb);
}

// Variants (defines) rather than branches on uniforms: the software rasteriser pays for both
// sides of a branch, so lights and shadows that are off must not be in the program at all.
vec3 lum_lighting(Fragment f) {
  vec3 n = f.normal;
  vec3 amb = mix(lum_ambient.rgb, sky_ambient(n) * lum_ambient2.x, lum_ambient.a);
  vec3 c = f.albedo * amb * f.ao;
  float sh0 = 1.0;  // the shadow caster is always the first directional light
#if defined(LUM_SHADOW_MASK) && defined(FRAGMENT_STAGE)
  sh0 = shadow_from_mask(f.world_position);
#elif defined(LUM_SHADOWS) || defined(LUM_SHADOW_MASK)
  sh0 = shadow_at(f.world_position, n);
#endif
  // LUM_DIR_LIGHTS is the number of directional lights this frame: a fixed count unrolls.
#if LUM_DIR_LIGHTS > 0
  c += f.albedo * lum_dir_color[0].rgb * (max(dot(n, lum_dir_dir[0].xyz), 0.0) * sh0);
#endif
#if LUM_DIR_LIGHTS > 1
  for (int i = 1; i < LUM_DIR_LIGHTS; i++) c += f.albedo * lum_dir_color[i].rgb * max(dot(n, lum_dir_dir[i].xyz), 0.0);
#endif
#ifdef LUM_OMNI
  for (int i = 0; i < 4; i++) {
    if (i >= lum_omni_count) break;
    vec3 l = lum_omni_pos[i].xyz - f.world_position;
    float d = length(l);
    float range = lum_omni_pos[i].w;
    if (d >= range) continue;
    float att = pow(1.0 - d / range, lum_omni_color[i].w);
    c += f.albedo * lum_omni_color[i].rgb * (max(dot(n, l / max(d, 1e-4)), 0.0) * att);
  }
#endif
  return c + f.emission;
}
)GLSL";

// Attribute locations are fixed numbers, so the vertex array setup must use the same ones. Joints
// are unsigned integers and need an integer attribute pointer, not a float one. The three instance
// vectors are the rows of a 3x4 matrix, and VERTEX_MAIN applies them unconditionally: an object
// drawn without instancing still needs the rows (1,0,0,0), (0,1,0,0), (0,0,1,0) and a white
// instance colour. The skin block holds 128 matrices of 64 bytes, 8192 in all, and a larger joint
// index would read past it. The outputs pair by name and type with the inputs in FRAGMENT_HEAD.
inline constexpr const char* VERTEX_HEAD = R"GLSL(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in uvec4 a_joints;
layout(location = 5) in vec4 a_weights;
layout(location = 6) in vec4 a_inst0;
layout(location = 7) in vec4 a_inst1;
layout(location = 8) in vec4 a_inst2;
layout(location = 9) in vec4 a_inst_color;
layout(location = 10) in vec4 a_inst_custom;
uniform mat4 lum_model;
uniform mat3 lum_model_cofactor;
#ifdef SKINNED
layout(std140) uniform LumSkin { mat4 lum_joints[128]; };
#endif
out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
out vec4 v_color;
out vec2 v_uv;
out vec4 v_inst_color;
out vec4 v_inst_custom;
out vec4 v_custom;
)GLSL";

// GLSL builds matrices from columns, so the instance rows are regrouped and their w parts become
// the translation. Skinning comes first, in model space; its weights must sum to 1, because the
// result is not divided by w. The cofactor trick in numbers: a scale of (2,1,1) gives (1,2,2),
// twice the inverse transpose (0.5,1,1), and normalize removes the factor. The vertex() hook runs
// last on world-space values: a moved position reaches lighting and gl_Position, but a changed
// model or origin is not read again. The projection comes from the pass block, so each pass can
// supply its own matrix.
inline constexpr const char* VERTEX_MAIN = R"GLSL(
void main() {
  mat4 inst = mat4(vec4(a_inst0.x, a_inst1.x, a_inst2.x, 0.0), vec4(a_inst0.y, a_inst1.y, a_inst2.y, 0.0),
                   vec4(a_inst0.z, a_inst1.z, a_inst2.z, 0.0), vec4(a_inst0.w, a_inst1.w, a_inst2.w, 1.0));
  mat4 model = lum_model * inst;
  vec3 lp = a_position;
  vec3 ln = a_normal;
#ifdef SKINNED
  mat4 sk = a_weights.x * lum_joints[a_joints.x] + a_weights.y * lum_joints[a_joints.y] +
            a_weights.z * lum_joints[a_joints.z] + a_weights.w * lum_joints[a_joints.w];
  lp = (sk * vec4(lp, 1.0)).xyz;
  ln = mat3(sk) * ln;
#endif
  Vertex v;
  v.local_position = lp;
  v.model = model;
  v.origin = (lum_model * inst[3]).xyz;
  // Billboards are a variant, not a branch: the software rasteriser would run both sides.
#ifdef LUM_BILLBOARD
  vec3 sc = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
  v.position = v.origin + INV_VIEW[0].xyz * (lp.x * sc.x) + INV_VIEW[1].xyz * (lp.y * sc.y) + INV_VIEW[2].xyz * (lp.z * sc.z);
  v.normal = INV_VIEW[2].xyz;
#else
  v.position = (lum_model * (inst * vec4(lp, 1.0))).xyz;
  // Cofactor matrices turn normals as the inverse transpose does, up to length, without a
  // division; the object's own one comes from the CPU.
  mat3 im = mat3(inst);
  mat3 icof = mat3(cross(im[1], im[2]), cross(im[2], im[0]), cross(im[0], im[1]));
  v.normal = normalize(lum_model_cofactor * (icof * ln));
#endif
  v.color = a_color * a_inst_color;
  v.uv = a_uv;
  v.instance_color = a_inst_color;
  v.instance_custom = a_inst_custom;
  v.custom = vec4(0.0);
#ifdef LUM_HAS_VERTEX
  vertex(v);
#endif
  v_world = v.position;
  v_normal = v.normal;
  v_local = v.local_position;
  v_color = v.color;
  v_uv = v.uv;
  v_inst_color = v.instance_color;
  v_inst_custom = v.instance_custom;
  v_custom = v.custom;
  gl_Position = lum_pass_view_projection * vec4(v.position, 1.0);
}
)GLSL";

// These inputs must keep the names and types of the outputs in VERTEX_HEAD, or the program does
// not link; a new varying has to be added to both and written in VERTEX_MAIN. They arrive
// interpolated across the triangle, so v_normal is generally shorter than unit length between
// vertices and FRAGMENT_MAIN normalizes it before use. The colours are still as stored, sRGB
// included, and converting them is left to the material. The one output sits at location 0, the
// first colour attachment, and carries the alpha along with the colour.
inline constexpr const char* FRAGMENT_HEAD = R"GLSL(
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
in vec4 v_color;
in vec2 v_uv;
in vec4 v_inst_color;
in vec4 v_inst_custom;
in vec4 v_custom;
layout(location = 0) out vec4 o_color;
)GLSL";

// Outputs get their defaults before the hook runs, so a material that sets just albedo stays
// opaque, does not emit and takes full ambient light. The order matters: lighting and fog work in
// linear light, and lum_display comes last because it compresses and clamps to 0..1. Alpha passes
// through untouched. Unshaded materials add emission to albedo and ignore ao and the lights, but
// still receive fog. In the shadow pass fragment() is not called, so a discard or an alpha set
// there cuts no hole in the shadow. The max() keeps view_dir finite for a point at the camera.
inline constexpr const char* FRAGMENT_MAIN = R"GLSL(
void main() {
  Fragment f;
  f.world_position = v_world;
  vec3 n = normalize(v_normal);
  f.normal = gl_FrontFacing ? n : -n;
  f.local_position = v_local;
  f.color = v_color;
  f.uv = v_uv;
  f.instance_color = v_inst_color;
  f.instance_custom = v_inst_custom;
  f.custom = v_custom;
  vec3 tocam = CAMERA_POSITION - v_world;
  f.view_distance = length(tocam);
  f.view_dir = tocam / max(f.view_distance, 1e-6);
  f.screen_uv = gl_FragCoord.xy * lum_viewport.zw;
  f.front_facing = gl_FrontFacing;
  f.albedo = vec3(1.0);
  f.alpha = 1.0;
  f.emission = vec3(0.0);
  f.ao = 1.0;
#ifdef SHADOW_PASS
  o_color = vec4(0.0);
#else
#ifdef LUM_HAS_FRAGMENT
  fragment(f);
#endif
  vec3 col;
#if defined(UNSHADED) || defined(LUM_UNSHADED)
  col = f.albedo + f.emission;
#else
  col = lum_lighting(f);
#endif
#ifdef LUM_FOG
  col = apply_fog(col, f.world_position);
#endif
#ifdef LUM_TONEMAP
  col = lum_display(col, lum_tonemap.x, lum_tonemap.y, lum_adjust.xyz);
#endif
  o_color = vec4(col, f.alpha);
#endif
}
)GLSL";

// Filmic tone mapping, the sRGB curve and the colour adjustments: the composite pass applies
// them to the float image, and frames drawn straight to the 8-bit output apply them per pixel
// in the material and sky programs (LUM_TONEMAP, LUM_ADJUST), with the same result.
inline constexpr const char* DISPLAY = R"GLSL(
vec3 lum_filmic_curve(vec3 x) {
  const float A = 0.22, B = 0.30, C = 0.10, D = 0.20, E = 0.01, F = 0.30;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}
// exposure, 1 / filmic_curve(white * bias) from the CPU, brightness/contrast/saturation.
vec3 lum_display(vec3 c, float exposure, float white_scale, vec3 adjust) {
  const float bias = 2.0;
  c = lum_filmic_curve(max(c * exposure, vec3(0.0)) * bias) * white_scale;
  // A close fit of the sRGB curve (pow is dear on the software rasteriser).
  c = clamp(c, 0.0, 1.0);
  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
  c = max(0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * c, vec3(0.0));
#ifdef LUM_ADJUST
  c *= adjust.x;
  c = mix(vec3(0.5), c, adjust.y);
  float l = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(l), c, adjust.z);
#endif
  return clamp(c, 0.0, 1.0);
}
)GLSL";

// Sky programs: a full-screen triangle; sky(dir) from the sky shader gives linear light.
inline constexpr const char* SKY_VERTEX = R"GLSL(
out vec2 v_uv;
out vec3 v_dir;  // world direction at the far plane: linear across the screen, so per vertex
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  vec4 vp = INV_PROJECTION * vec4(p * 2.0 - 1.0, 1.0, 1.0);
  v_dir = mat3(INV_VIEW) * (vp.xyz / vp.w);
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)GLSL";

// Needs a sky(dir) defined ahead of it, as SKY_GRADIENT does. The equirect variant is the exact
// inverse of the mapping in sky_radiance, so the two must change together: uv (0.5, 0.5) gives phi
// 0 and th PI/2, hence direction (0, 0, 1), and sky_radiance sends that direction back to (0.5,
// 0.5). Row v = 0 is straight up. In the screen variant v_dir is interpolated linearly and so is
// not unit length, hence the normalize. Negative light from a sky shader is cut to 0 before
// scaling. LUM_TONEMAP needs DISPLAY in the program and does not suit the radiance map, which is
// read as linear light.
inline constexpr const char* SKY_FRAGMENT_MAIN = R"GLSL(
in vec2 v_uv;
in vec3 v_dir;
layout(location = 0) out vec4 o_color;
uniform float lum_sky_energy;
void main() {
#ifdef LUM_SKY_EQUIRECT  // the radiance map (uv = longitude, latitude)
  float phi = (v_uv.x - 0.5) * 2.0 * PI, th = v_uv.y * PI;
  vec3 dir = vec3(sin(th) * sin(phi), cos(th), sin(th) * cos(phi));
#else
  vec3 dir = normalize(v_dir);
#endif
  vec3 c = max(sky(dir), vec3(0.0)) * lum_sky_energy;
#ifdef LUM_TONEMAP
  c = lum_display(c, lum_tonemap.x, lum_tonemap.y, lum_adjust.xyz);
#endif
  o_color = vec4(c, 1.0);
}
)GLSL";

// The fog's aerial colour per screen position (after SKY_VERTEX): the sky's blurred light along
// each view ray, read by the material programs' apply_fog.
inline constexpr const char* AERIAL_FRAGMENT = R"GLSL(
in vec2 v_uv;
in vec3 v_dir;
layout(location = 0) out vec4 o_color;
void main() {
  o_color = vec4(sky_radiance(v_dir, LUM_AERIAL_BLUR), 1.0);
}
)GLSL";

// Built-in shaders in the game's format.
inline constexpr const char* STANDARD = R"GLSL(
uniform vec4 albedo;
uniform sampler2D albedo_texture;
uniform int use_albedo_texture;
uniform int use_vertex_color;
uniform int vertex_color_srgb;
uniform vec4 emission;
uniform float emission_energy;
void fragment(inout Fragment f) {
  vec4 c = albedo;
  if (use_albedo_texture != 0) c *= texture(albedo_texture, f.uv);
  if (use_vertex_color != 0) {
    vec3 vc = vertex_color_srgb != 0 ? srgb_to_linear(f.color.rgb) : f.color.rgb;
    c *= vec4(vc, f.color.a);
  } else {
    c *= f.instance_color;
  }
  f.albedo = c.rgb;
  f.alpha = c.a;
  f.emission = emission.rgb * emission_energy;
}
)GLSL";

// The constants 128 and 12.8 mirror ONEDGE and ONEDGE / PADDING in the font atlas and must change
// with them. A stored 192 means 5 atlas pixels inside the outline, 64 means 5 outside. With
// outline_px 3, a point at -2 lies outside the fill but inside the outline. The field ends at -10,
// so wider outlines cannot be told from empty space. The fade width follows fwidth, the change per
// screen pixel, so edges stay about a pixel soft at any size; its floor keeps the two smoothstep
// edges apart. The stage guard is there because fwidth does not exist in vertex shaders.
inline constexpr const char* LABEL = R"GLSL(
#define UNSHADED
uniform sampler2D font_atlas;
uniform vec4 fill_color;
uniform vec4 outline_color;
uniform float outline_px;  // outline width in atlas pixels
void fragment(inout Fragment f) {
#ifdef FRAGMENT_STAGE
  float d = (texture(font_atlas, f.uv).r * 255.0 - 128.0) / 12.8;  // atlas pixels, positive inside
  float w = max(fwidth(d) * 0.75, 0.05);
  // Each glyph is drawn twice, outlines before fills: vertex red 0 is the outline layer, 1 the fill.
  float layer = f.color.r;
  float fill = smoothstep(-w, w, d);
  float outl = outline_px > 0.0 ? smoothstep(-w, w, d + outline_px) : 0.0;
  f.albedo = srgb_to_linear(mix(outline_color.rgb, fill_color.rgb, layer));
  f.alpha = mix(outl * outline_color.a, fill * fill_color.a, layer);
#endif
}
)GLSL";

// Both halves start from the horizon colour at dir.y = 0, so no seam shows there. Above it the
// exponent below 1 makes the top colour come in quickly: at dir.y = 0.25 the mix is already about
// 0.44. Below it the ground colour is complete at dir.y = -0.25, some 14 degrees under the
// horizon. The heights are read straight from dir.y, so the direction has to be unit length, which
// both branches of SKY_FRAGMENT_MAIN ensure. The clamp before pow guards against rounding slightly
// above 1. The energy factor is applied by the caller, not here.
inline constexpr const char* SKY_GRADIENT = R"GLSL(
uniform vec4 top_color;
uniform vec4 horizon_color;
uniform vec4 ground_color;
vec3 sky(vec3 dir) {
  // Colours arrive linear (converted once on the CPU, not per pixel).
  vec3 top = top_color.rgb, hor = horizon_color.rgb, gnd = ground_color.rgb;
  if (dir.y >= 0.0) return mix(hor, top, pow(clamp(dir.y, 0.0, 1.0), 0.6));
  return mix(hor, gnd, clamp(-dir.y * 4.0, 0.0, 1.0));
}
)GLSL";

// ---- full-screen passes
// At the far plane: with the depth test on, a pass then shades only where something was drawn
// (GL_GREATER) or only the sky (GL_LEQUAL).
inline constexpr const char* FS_VERTEX = R"GLSL(#version 330 core
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)GLSL";

// The sun's shadow per half-size texel, from the depth pass of what is opaque (after COMMON):
// the point and its face's normal come back from the depth of the pixel and its neighbours.
inline constexpr const char* SHADOW_MASK_FRAGMENT = R"GLSL(
uniform sampler2D u_depth;
layout(location = 0) out vec4 o_color;
vec3 view_at(ivec2 p, float z) {
  vec2 uv = (vec2(p) + 0.5) * lum_viewport.zw;
  vec4 v = INV_PROJECTION * vec4(vec3(uv, z) * 2.0 - 1.0, 1.0);
  return v.xyz / v.w;
}
void main() {
  ivec2 size = ivec2(lum_viewport.xy);
  ivec2 p = min(ivec2(gl_FragCoord.xy) * 2, size - 1);
  float z = texelFetch(u_depth, p, 0).r;
  if (z >= 1.0) {
    o_color = vec4(1.0, 1e6, 0.0, 1.0);
    return;
  }
  vec3 c = view_at(p, z);
  ivec2 xr = ivec2(min(p.x + 1, size.x - 1), p.y), xl = ivec2(max(p.x - 1, 0), p.y);
  ivec2 yu = ivec2(p.x, min(p.y + 1, size.y - 1)), yd = ivec2(p.x, max(p.y - 1, 0));
  vec3 r = view_at(xr, texelFetch(u_depth, xr, 0).r), l = view_at(xl, texelFetch(u_depth, xl, 0).r);
  vec3 u = view_at(yu, texelFetch(u_depth, yu, 0).r), dn = view_at(yd, texelFetch(u_depth, yd, 0).r);
  // The side nearer in depth: across an edge the other belongs to another surface.
  vec3 dx = abs(r.z - c.z) < abs(c.z - l.z) ? r - c : c - l;
  vec3 dy = abs(u.z - c.z) < abs(c.z - dn.z) ? u - c : c - dn;
  vec3 n = cross(dx, dy);
  n = dot(n, n) > 1e-20 ? normalize(n) : vec3(0.0, 0.0, 1.0);
  if (dot(n, c) > 0.0) n = -n;
  vec3 wp = (INV_VIEW * vec4(c, 1.0)).xyz;
  o_color = vec4(shadow_at(wp, mat3(INV_VIEW) * n), -c.z, 0.0, 1.0);
}
)GLSL";

// The visible sky kept from an earlier frame, put back where the depth is still clear.
inline constexpr const char* SKY_COPY_VERTEX = R"GLSL(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)GLSL";
// Reads the texel with the same pixel index as the target, so the kept image must match the target
// in size and hold the sky for the same view; nothing is scaled or filtered, and the colours go
// back exactly as they were stored. SKY_COPY_VERTEX needs no vertex buffer: ids 0, 1 and 2 give
// the clip points (-1,-1), (3,-1) and (-1,3), one triangle that covers the whole screen without a
// diagonal seam. Its depth of 1 equals the cleared depth, so under GL_LEQUAL the copy passes just
// where nothing nearer was drawn.
inline constexpr const char* SKY_COPY = R"GLSL(#version 330 core
uniform sampler2D u_src;
layout(location = 0) out vec4 o_color;
void main() { o_color = texelFetch(u_src, ivec2(gl_FragCoord.xy), 0); }
)GLSL";

// The source must use bilinear filtering and be four times the target's size each way, or the taps
// no longer land on texel corners. Each tap is capped at 64 before averaging, so one extreme or
// infinite pixel cannot flood the glow. Averaging comes before the threshold: a spot of 4 filling
// one tap on black averages 1 and gives nothing at a threshold of 1. With threshold 1, strength 1
// and bloom 0.1, a mean of 3 gives 2 + 0.3 = 2.3. The threshold acts per channel, so (3, 1.2, 0.5)
// leaves (2, 0.2, 0) before bloom, a purer red.
inline constexpr const char* GLOW_PREFILTER = R"GLSL(#version 330 core
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_src;
uniform float u_threshold;
uniform float u_bloom;
uniform float u_strength;
uniform vec2 u_texel;  // the source's texel size
void main() {
  // At quarter size each pixel covers 4x4 source texels: four bilinear taps, each on the corner
  // of 2x2 of them, are their mean.
  vec3 c = min(texture(u_src, v_uv + u_texel * vec2(-1.0, -1.0)).rgb, vec3(64.0)) +
           min(texture(u_src, v_uv + u_texel * vec2(1.0, -1.0)).rgb, vec3(64.0)) +
           min(texture(u_src, v_uv + u_texel * vec2(-1.0, 1.0)).rgb, vec3(64.0)) +
           min(texture(u_src, v_uv + u_texel * vec2(1.0, 1.0)).rgb, vec3(64.0));
  c *= 0.25;
  vec3 g = max(c - vec3(u_threshold), vec3(0.0)) * u_strength + c * u_bloom;
  o = vec4(g, 1.0);
}
)GLSL";

// The weights, four times 0.125 plus 0.5, sum to 1, so evenly lit areas keep their brightness at
// each step down; a changed weight has to keep that sum, or the glow grows or fades with every
// level. Here u_texel is the texel size of the source, not of the target. With a target half the
// source's size, each tap falls on a texel corner and bilinear filtering makes it the mean of 2x2,
// so five reads cover 4x4 texels, the middle four weighing 0.15625 each and the outer twelve
// 0.03125. At the image border the source's wrap mode decides what gets mixed in.
inline constexpr const char* GLOW_DOWN = R"GLSL(#version 330 core
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_src;
uniform vec2 u_texel;
void main() {
  vec3 a = texture(u_src, v_uv + u_texel * vec2(-1.0, -1.0)).rgb;
  vec3 b = texture(u_src, v_uv + u_texel * vec2(1.0, -1.0)).rgb;
  vec3 c = texture(u_src, v_uv + u_texel * vec2(-1.0, 1.0)).rgb;
  vec3 d = texture(u_src, v_uv + u_texel * vec2(1.0, 1.0)).rgb;
  vec3 e = texture(u_src, v_uv).rgb;
  o = vec4((a + b + c + d) * 0.125 + e * 0.5, 1.0);
}
)GLSL";

// Takes the mean of four diagonal taps, one texel of the smaller level away from the point, which
// widens the blur while the image grows. The factor 0.25 keeps an even area at its brightness. The
// shader outputs the smaller level's light alone and does not read the larger level: what the
// target already holds survives just when the blend state adds to it. The texel size must be that
// of the texture being read. With the target's smaller texels the taps would crowd together, and
// the blocks of the low level would show through.
inline constexpr const char* GLOW_UP = R"GLSL(#version 330 core
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_src;   // the smaller level
uniform vec2 u_texel;      // its texel size
void main() {
  vec3 s = texture(u_src, v_uv + u_texel * vec2(-1.0, -1.0)).rgb + texture(u_src, v_uv + u_texel * vec2(1.0, -1.0)).rgb +
           texture(u_src, v_uv + u_texel * vec2(-1.0, 1.0)).rgb + texture(u_src, v_uv + u_texel * vec2(1.0, 1.0)).rgb;
  o = vec4(s * 0.25, 1.0);
}
)GLSL";

// Estimates how much nearby geometry hides each point, from depth alone. Depth becomes distance by
// solving the projection for z: with near 0.05 and far 4000, depth 0 gives -0.05 and depth 1 gives
// -4000. Eight samples spiral over the hemisphere, those close to the normal reaching furthest: t
// = 0.0625 lies at 0.25 of the radius, t = 0.9375 at 0.95. View z is negative, so a larger sp.z is
// nearer the camera. Samples off the screen read the border texel. With all eight hidden at full
// weight and intensity 1, ao is 0.4, and a power of 1.5 makes it 0.25.
inline constexpr const char* SSAO = R"GLSL(#version 330 core
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_depth;
uniform vec4 u_persp;  // the projection's [0][0], [1][1], [2][2] and [3][2] (a centred perspective)
uniform vec2 u_texel;  // depth texel size
uniform float u_radius;
uniform float u_intensity;
uniform float u_power;
#ifndef AO_STEP
#define AO_STEP 2  // depth texels an occlusion texel spans each way
#endif
ivec2 g_last;  // the depth's last texel
// The view position at a depth texel's centre, so the point lies on the surface.
vec3 view_at(ivec2 c) {
  c = clamp(c, ivec2(0), g_last);
  vec2 uv = (vec2(c) + 0.5) * u_texel;
  // From the projection's four terms rather than its inverse: a few multiplies, per tap.
  float z = -u_persp.w / (texelFetch(u_depth, c, 0).r * 2.0 - 1.0 + u_persp.z);
  return vec3((uv * 2.0 - 1.0) * (-z) / u_persp.xy, z);
}
vec3 view_pos(vec2 uv) { return view_at(ivec2(floor(uv / u_texel))); }
void main() {
  g_last = ivec2(floor(1.0 / u_texel + 0.5)) - 1;
  // This pixel stands for the up-right one of the 2x2 depth texels it covers, picked by index:
  // its centre lies on their shared corner, where rounding picked either side column by column,
  // so the normal sometimes came from one texel twice and the occlusion failed in stripes.
  // At a quarter of the size (AO_STEP 4), the one up-right of the middle of its 4x4.
  ivec2 c = ivec2(gl_FragCoord.xy) * AO_STEP + AO_STEP / 2;
  if (texelFetch(u_depth, min(c, g_last), 0).r >= 1.0) { o = vec4(1.0); return; }
  vec3 p = view_at(c);
  vec3 px = view_at(c + ivec2(1, 0)), nx = view_at(c - ivec2(1, 0));
  vec3 py = view_at(c + ivec2(0, 1)), ny = view_at(c - ivec2(0, 1));
  vec3 dx = abs(px.z - p.z) < abs(p.z - nx.z) ? px - p : p - nx;
  vec3 dy = abs(py.z - p.z) < abs(p.z - ny.z) ? py - p : p - ny;
  vec3 n = normalize(cross(dx, dy));
  if (dot(n, p) > 0.0) n = -n;
  // A 4x4 ordered rotation, undone exactly by the 4x4 box of the blur pass. Screen noise without
  // a period left a grid after the small blur and the 2x upscale.
  ivec2 q = ivec2(gl_FragCoord.xy) & 3;
  int b = (((q.x ^ q.y) & 1) << 3) | ((q.y & 1) << 2) | ((((q.x ^ q.y) >> 1) & 1) << 1) | (q.y >> 1);
  float noise = (float(b) + 0.5) / 16.0;
  // A tangent frame that turns smoothly with the normal (continuous wherever n.z > 0, as faces
  // toward the camera are), built once: a cross with a fixed axis is ill-conditioned on a wall
  // seen square on, whose normal lies almost along that axis.
  float sg = n.z >= 0.0 ? 1.0 : -1.0;
  float ka = -1.0 / (sg + n.z), kb = n.x * n.y * ka;
  vec3 tx = vec3(1.0 + sg * n.x * n.x * ka, sg * kb, -sg * n.x), ty = vec3(kb, sg + n.y * n.y * ka, -n.y);
  float occ = 0.0;
  const int N = 8;
#ifdef TURN_TABLE
  // The samples' spiral turned by this pixel's angle: one cosine and sine here and the spiral's
  // own from a table (TURN_TABLE, cos and sin of i * 2.399963), in place of both per sample.
  const vec2 turns[N] = TURN_TABLE;
  vec2 spin = vec2(cos(noise * 6.2831853), sin(noise * 6.2831853));
#endif
  for (int i = 0; i < N; i++) {
    float t = (float(i) + 0.5) / float(N);
#ifdef TURN_TABLE
    vec2 cs = vec2(turns[i].x * spin.x - turns[i].y * spin.y, turns[i].y * spin.x + turns[i].x * spin.y);
#else
    float ang = (float(i) * 2.399963 + noise * 6.2831853);
    vec2 cs = vec2(cos(ang), sin(ang));
#endif
    vec3 d = vec3(cs * sqrt(1.0 - t), sqrt(t));
    vec3 s = p + (tx * d.x + ty * d.y + n * d.z) * (u_radius * mix(0.2, 1.0, t));
    vec2 quv = s.xy * u_persp.xy / (-s.z) * 0.5 + 0.5;
    vec3 sp = view_pos(quv);
    float range = smoothstep(0.0, 1.0, u_radius / max(abs(p.z - sp.z), 1e-4));
    // What stands well in front of the point toward the camera counts less: a thin post a metre
    // before a wall darkened a wide band of it, in streaks where the few samples met the post.
    range *= clamp(1.6 - 1.2 * (sp.z - p.z) / u_radius, 0.0, 1.0);
    // Only what rises above the tangent plane occludes: on a flat wall at a grazing angle the
    // depth texels' steps would otherwise pass for occluders.
    vec3 to = sp - p;
    float lift = dot(to, n) / max(length(to), 1e-4);
    occ += (sp.z >= s.z + 0.02 && lift > 0.15 ? 1.0 : 0.0) * range;
  }
  float ao = 1.0 - occ / float(N) * u_intensity * 0.6;
  o = vec4(pow(clamp(ao, 0.0, 1.0), u_power));
}
)GLSL";

// Which texels of the half-size occlusion and of its blur show something, as a depth: 0 where
// the occlusion pass would find something drawn (the depth texel it reads first), else 0.5 where
// the blur's texel stands for something drawn (the depth texel whose distance it writes), else 1.
// Those passes then shade only the texels in front of the far plane (their fragments at 0.25 and
// 0.75, GL_GREATER); the others keep what the occlusion and the blur write for the sky.
inline constexpr const char* SSAO_MASK = R"GLSL(#version 330 core
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_depth;
uniform vec2 u_texel;  // occlusion texel size
#ifndef AO_STEP
#define AO_STEP 2
#endif
void main() {
  gl_FragDepth = texture(u_depth, v_uv).r < 1.0                                         ? 0.0
                 : texture(u_depth, v_uv - (0.5 - 0.5 / float(AO_STEP)) * u_texel).r < 1.0 ? 0.5
                                                                                         : 1.0;
  o = vec4(1.0);
}
)GLSL";

// 4x4 box over the half-size occlusion in four bilinear taps (each the mean of 2x2 texels), centred
// half a texel down-left; the composite reads it half a texel up-right. Taps across a depth step
// count less, so a near object's occlusion does not spread onto what lies far behind it. Writes
// the occlusion and the distance of the 3D pixel the texel stands for.
inline constexpr const char* SSAO_BLUR = R"GLSL(#version 330 core
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_ao;
uniform sampler2D u_depth;
uniform vec2 u_texel;   // occlusion texel size
uniform vec2 u_linear;  // projection [2][2] and [3][2]: distance = y / (ndc z + x)
#ifndef AO_STEP
#define AO_STEP 2  // depth texels an occlusion texel spans each way
#endif
const float HALF_DEPTH = 0.5 / float(AO_STEP);  // half a depth texel, in occlusion texels
float dist(vec2 uv) { return u_linear.y / (texture(u_depth, uv).r * 2.0 - 1.0 + u_linear.x); }
void main() {
  // Depths are read half a depth texel off the occlusion texels' corners, at depth texel
  // centres: on a corner the nearest texel was a matter of rounding.
  float d0 = dist(v_uv - (0.5 - HALF_DEPTH) * u_texel);
  float tol = 1.0 / (0.25 * d0 + 0.2);
  float sum = 0.0, wsum = 1e-4;
  for (int i = 0; i < 4; i++) {
    vec2 uv = v_uv + u_texel * vec2((i & 1) == 0 ? -1.5 : 0.5, i < 2 ? -1.5 : 0.5);
    float w = clamp(1.0 - abs(dist(uv + HALF_DEPTH * u_texel) - d0) * tol, 0.0, 1.0);
    sum += texture(u_ao, uv).r * w;
    wsum += w;
  }
  float ao = wsum > 0.01 ? sum / wsum : texture(u_ao, v_uv).r;
  // Kept as 8 bits would keep it, beside the distance the composite weighs this texel by (that of
  // the 3D pixel it stands for), so the composite reads one texel where it read two.
  o = vec4(floor(ao * 255.0 + 0.5) / 255.0, d0, 0.0, 1.0);
}
)GLSL";

// The order is fixed: occlusion darkens the scene, glow is added after so it is not darkened, and
// lum_display from DISPLAY comes last. A blurred texel stands for its own lower-left corner, so
// bilinear weights apply to q without the usual half-texel shift: q.x = 10.25 mixes texels 10 and
// 11 by 0.75 and 0.25. At 10 m, a texel whose distance differs by 0.42 m or more drops out; if
// nearly all do, the closest in depth is used. EXACT requires equal sizes. EDGE_AA reads luma from
// alpha, so it needs LUMA_OUT: with alpha 1 everywhere it would find no edges.
inline constexpr const char* COMPOSITE = R"GLSL(#version 330 core
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_color;
uniform sampler2D u_glow;
uniform sampler2D u_ao;
uniform vec2 u_ao_texel;
uniform sampler2D u_depth;   // the 3D pass's depth, for the occlusion's upscale
uniform vec2 u_linear;       // projection [2][2] and [3][2]: distance = y / (ndc z + x)
uniform float u_glow_intensity;
uniform float u_exposure;
uniform float u_white_scale;  // 1 / filmic_curve(white * bias), from the CPU
uniform vec3 u_adjust;  // brightness, contrast, saturation
// Compiled in or out (AO, GLOW, ADJUST, EXACT: the 3D pass is at full size, no filtering):
// the software rasteriser would pay for a branch on a uniform even when it is off.
#ifdef AO
float lin_depth(vec2 uv) { return u_linear.y / (texture(u_depth, uv).r * 2.0 - 1.0 + u_linear.x); }
// The half-size occlusion brought up to this pixel from its four nearest texels, each weighed by
// how close its depth lies to this pixel's: a bilinear upscale smeared a beam's dark underside
// onto whatever lies far behind it. Each blurred texel stands for the point half a texel
// down-left of its centre (the blur's box is centred there).
float upsampled_ao() {
  vec2 q = v_uv / u_ao_texel;  // in occlusion texels, their corners on whole numbers
  vec2 i0 = floor(q), f = q - i0;
  float d0 = lin_depth(v_uv);
  float tol = 1.0 / (0.04 * d0 + 0.02);
  float sum = 0.0, wsum = 0.0, best = 1e9, nearest = 1.0;
  ivec2 last = textureSize(u_ao, 0) - 1;
  for (int k = 0; k < 4; k++) {
    vec2 o = vec2(float(k & 1), float(k >> 1));
    // One texel as it is: a filtered look-up at its centre reads four to return it.
    vec2 t = texelFetch(u_ao, clamp(ivec2(i0 + o), ivec2(0), last), 0).rg;  // occlusion, distance
    float a = t.x;
    float dd = abs(t.y - d0);
    vec2 b = mix(1.0 - f, f, o);
    float w = b.x * b.y * max(1.0 - dd * tol, 0.0);
    sum += a * w;
    wsum += w;
    if (dd < best) { best = dd; nearest = a; }
  }
  return wsum > 1e-3 ? sum / wsum : nearest;
}
#endif
void main() {
#ifdef EXACT
  vec3 c = texelFetch(u_color, ivec2(gl_FragCoord.xy), 0).rgb;
#else
  vec3 c = texture(u_color, v_uv).rgb;
#endif
#ifdef AO
  c *= upsampled_ao();
#endif
#ifdef GLOW
  c += texture(u_glow, v_uv).rgb * u_glow_intensity;
#endif
  c = lum_display(c, u_exposure, u_white_scale, u_adjust);
#ifdef LUMA_OUT
  o = vec4(c, dot(c, vec3(0.299, 0.587, 0.114)));  // for the edge pass
#else
  o = vec4(c, 1.0);
#endif
}
)GLSL";

// Edge smoothing over the display colours (FXAA-like): where the local contrast is high, the
// pixel is blended along the edge's direction, by how far the edge runs through it; flat areas
// and faint gradients keep the pixel as it is. It reads the composite's 8-bit output, its luma in
// the alpha: the neighbourhood is four diagonal bilinear taps (each the mean of 2x2 pixels).
// At full size it runs in two passes: EDGE_FIND copies every pixel and marks in the depth those
// of high contrast, then the whole program runs on those alone.
inline constexpr const char* EDGE_AA = R"GLSL(#version 330 core
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_src;
uniform vec2 u_texel;
void main() {
  vec4 cm = texelFetch(u_src, ivec2(gl_FragCoord.xy), 0);
  vec2 t = u_texel;
  float m = cm.a;
  float nw = texture(u_src, v_uv + t * vec2(-0.5, 0.5)).a, ne = texture(u_src, v_uv + t * vec2(0.5, 0.5)).a;
  float sw = texture(u_src, v_uv + t * vec2(-0.5, -0.5)).a, se = texture(u_src, v_uv + t * vec2(0.5, -0.5)).a;
  float lo = min(m, min(min(nw, ne), min(sw, se))), hi = max(m, max(max(nw, ne), max(sw, se)));
#ifdef EDGE_FIND
  // First of two passes: every pixel as it is, and depth 0 under those the second pass smooths.
  gl_FragDepth = hi - lo < max(0.0625, hi * 0.125) ? 1.0 : 0.0;
  o = vec4(cm.rgb, 1.0);
  return;
#endif
  // The edge's direction: across the larger gradient.
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.25 * 0.125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-4.0), vec2(4.0)) * t;
  vec4 a = 0.5 * (texture(u_src, v_uv + dir * (1.0 / 3.0 - 0.5)) + texture(u_src, v_uv + dir * (2.0 / 3.0 - 0.5)));
  vec4 b = a * 0.5 + 0.25 * (texture(u_src, v_uv - dir * 0.5) + texture(u_src, v_uv + dir * 0.5));
  vec3 c = b.a < lo || b.a > hi ? a.rgb : b.rgb;
  o = vec4(hi - lo < max(0.0625, hi * 0.125) ? cm.rgb : c, 1.0);
}
)GLSL";

}  // namespace lum::glsl
