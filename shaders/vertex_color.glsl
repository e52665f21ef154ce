// Procedural models: the vertex colour is the surface colour (stored as sRGB), and its alpha is
// the sway weight (0 still, 1 full sway), never opacity. "wind" sets the sway amplitude in
// metres (0: no motion at all), "storm" (0..1) makes it stronger and faster.
uniform float wind = 0.0;
uniform float storm = 0.0;

void vertex(inout Vertex v) {
  float amount = wind * v.color.a * (1.0 + 2.5 * storm);
  if (amount != 0.0) {
    float speed = 1.0 + 1.5 * storm;
    vec3 p = v.position;
    v.position.x += amount * sin(TIME * 1.7 * speed + p.x * 0.45 + p.z * 0.3);
    v.position.z += amount * 0.6 * sin(TIME * 1.3 * speed + p.z * 0.45 + p.x * 0.2);
  }
}

void fragment(inout Fragment f) {
  f.albedo = srgb_to_linear(f.color.rgb);
}
