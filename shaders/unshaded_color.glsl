// Unshaded: vertex colour times "color" (sRGB; values above 1 glow). No lighting; the alpha of
// "color" is the opacity when the material blends (the vertex alpha is a sway weight).
#define UNSHADED
uniform vec4 color = vec4(1.0);

void fragment(inout Fragment f) {
  f.albedo = srgb_to_linear(f.color.rgb * color.rgb);
  f.alpha = color.a;
}
