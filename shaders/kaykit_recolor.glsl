// Character models of the pack: the colour texture is a grid of 8 x 3 flat swatches (row 0 at
// the top, v = 0, as glTF lays out texture coordinates). A texel in the swatch of one of the
// first swap_count cells takes that cell's colour; a glow above 0 lights the whole surface.
// Vertices whose colour alpha is below one half take the second palette (swap_*_2): a merged
// figure draws its body and a transplanted head, each with its own colours, in one draw.
uniform sampler2D albedo_tex;
uniform int swap_count = 0;
uniform vec2 swap_cells[12];   // (column, row); spare slots (-10, -10) match nothing
uniform vec3 swap_colors[12];  // sRGB
uniform int swap_count_2 = 0;
uniform vec2 swap_cells_2[12];
uniform vec3 swap_colors_2[12];
uniform float glow = 0.0;      // 0: no glow
uniform vec4 glow_color = vec4(1.0, 0.88, 0.55, 1.0);
uniform float fade = 0.0;      // share of the figure's pixels left out (the camera inside it)

void fragment(inout Fragment f) {
#ifdef FRAGMENT_STAGE
  if (fade > 0.0) {
    // A 4 x 4 ordered dither: the figure thins evenly and stays in the opaque pass.
    const float B[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    ivec2 q = ivec2(gl_FragCoord.xy) & 3;
    if ((B[q.y * 4 + q.x] + 0.5) / 16.0 < fade) discard;
  }
#endif
  vec3 albedo = texture(albedo_tex, f.uv).rgb;
  // The swatch is found from the texture coordinate, not the texel's colour, so filtering at a
  // swatch's edge never changes which override applies.
  vec2 cell = floor(clamp(f.uv, vec2(0.0), vec2(0.99999)) * vec2(8.0, 3.0));
  bool second = f.color.a < 0.5;
  int count = second ? swap_count_2 : swap_count;
  for (int i = 0; i < 12; ++i) {
    if (i >= count) break;
    if (all(lessThan(abs(cell - (second ? swap_cells_2[i] : swap_cells[i])), vec2(0.5)))) {
      albedo = srgb_to_linear(second ? swap_colors_2[i] : swap_colors[i]);
      break;
    }
  }
  f.albedo = albedo;
  if (glow > 0.0) {
    vec3 g = srgb_to_linear(glow_color.rgb);
    // A soft rim keeps the figure's shape readable inside its own light.
    float rim = 1.0 - max(dot(f.normal, f.view_dir), 0.0);
    f.albedo = mix(albedo, g, clamp(glow * 0.2, 0.0, 1.0));
    f.emission += g * glow * (0.15 + 1.2 * rim * rim);
  }
}
