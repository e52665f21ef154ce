// The drawn terrain. The ground colour comes from the vertex colours (sRGB); the shared noise
// texture breaks it up at three scales (fields, patches, a stride) so that neither large fields
// nor a plaza underfoot look flat. Steep faces read a little darker and warmer, high ground a
// little paler, so that the relief shows even where the vertex colours are alike.
uniform sampler2D noise_tex;

void fragment(inout Fragment f) {
  vec3 c = srgb_to_linear(f.color.rgb);
  vec2 p = f.world_position.xz;
  float broad = texture(noise_tex, p * 0.013).r;
  float patch = texture(noise_tex, p * 0.045 + vec2(0.37, 0.61)).r;
  float fine = texture(noise_tex, p * 0.19 + vec2(0.71, 0.13)).r;
  c *= 0.88 + 0.2 * broad;
  // Patches shift the hue a touch (drier or greener), the fine grain only the brightness. Both
  // fade out with distance before their texels shrink below a pixel and would shimmer.
  float near_patch = 1.0 - smoothstep(140.0, 260.0, f.view_distance);
  float near_fine = 1.0 - smoothstep(30.0, 70.0, f.view_distance);
  c *= vec3(1.0) + (patch - 0.5) * near_patch * vec3(0.22, 0.14, 0.04);
  c *= 1.0 + (fine - 0.5) * 0.22 * near_fine;
  float steep = 1.0 - clamp(f.normal.y, 0.0, 1.0);
  c *= mix(vec3(1.0), vec3(0.86, 0.8, 0.74), clamp(steep * 2.5, 0.0, 1.0));
  c = mix(c, vec3(dot(c, vec3(0.3, 0.5, 0.2))) * vec3(1.05, 1.0, 0.95), clamp((f.world_position.y - 18.0) / 60.0, 0.0, 0.25));
  f.albedo = c;
}
