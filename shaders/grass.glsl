// Grass clumps. Each blade's vertex colour red is how far up the blade a vertex lies (0 at the
// foot): the sway grows with it, so the feet stay in the ground. The instance's custom data is the
// ground colour under the clump (sRGB); blades darken toward their feet and lighten at the tips.
// "noise_tex" gives the gusts, "storm" makes them strong and quick.
uniform sampler2D noise_tex;
uniform float storm = 0.0;

void vertex(inout Vertex v) {
  float k = v.color.r * v.color.r;
  vec2 o = v.origin.xz;
  float gust = texture(noise_tex, o * 0.012 + vec2(TIME * (0.03 + 0.06 * storm), TIME * 0.02)).r;
  float amp = (0.06 + 0.16 * gust + 0.3 * storm) * k;
  float speed = 1.6 + 2.2 * storm;
  v.position.x += amp * sin(TIME * speed + o.x * 0.7 + o.y * 0.3);
  v.position.z += amp * 0.7 * sin(TIME * speed * 0.8 + o.y * 0.6);
  v.custom = vec4(v.color.r, 0.0, 0.0, 0.0);
}

void fragment(inout Fragment f) {
  vec3 ground = srgb_to_linear(f.instance_custom.rgb);
  float up = f.custom.r;
  f.albedo = ground * mix(0.62, 1.12, up);
  f.ao = mix(0.55, 1.0, up);
  // A blade is one sheet seen from both sides: light either side with its own normal bent
  // halfway to the sky, so that the back of a blade is not lit as though it faced the ground.
  vec3 n = f.front_facing ? f.normal : -f.normal;
  f.normal = normalize(n + vec3(0.0, 1.0, 0.0));
}
