// The drawn terrain. The ground colour comes from the vertex colours (sRGB); the shared noise
// texture breaks it up so that large fields do not look flat.
uniform sampler2D noise_tex;

void fragment(inout Fragment f) {
  vec3 c = srgb_to_linear(f.color.rgb);
  vec2 p = f.world_position.xz;
  float broad = texture(noise_tex, p * 0.013).r;
  c *= 0.88 + 0.2 * broad;
  f.albedo = c;
}
