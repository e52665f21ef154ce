// Grass clumps. Each blade's vertex colour red is how far up the blade a vertex lies (0 at the
// foot): the sway grows with it, so the feet stay in the ground. The instance's custom data is the
// ground colour under the clump (sRGB); blades darken toward their feet and lighten at the tips,
// and vary a little from clump to clump. "storm" makes the gusts strong and quick. The gusts and
// each clump's tint come from sines of its place rather than from "noise_tex": the software
// rasteriser shades vertices on one thread, where a texture read per blade vertex is what it pays
// most for, and a read for every pixel of every blade costs more than the tint is worth.
uniform sampler2D noise_tex;
uniform float storm = 0.0;

void vertex(inout Vertex v) {
  float k = v.color.r * v.color.r;
  vec2 o = v.origin.xz;
  float t = TIME * (1.0 + 0.8 * storm);
  float gust = 0.5 + 0.25 * sin(o.x * 0.05 + t * 0.7) + 0.25 * sin(o.y * 0.043 - t * 0.55);
  float amp = (0.06 + 0.16 * gust + 0.3 * storm) * k;
  float speed = 1.6 + 2.2 * storm;
  v.position.x += amp * sin(TIME * speed + o.x * 0.7 + o.y * 0.3);
  v.position.z += amp * 0.7 * sin(TIME * speed * 0.8 + o.y * 0.6);
  float tint = 0.5 + 0.25 * sin(o.x * 0.31 + o.y * 0.17) + 0.25 * sin(o.y * 0.29 - o.x * 0.13);
  v.custom = vec4(v.color.r, tint, 0.0, 0.0);
}

void fragment(inout Fragment f) {
  vec3 ground = srgb_to_linear(f.instance_custom.rgb);
  float up = f.custom.r;
  float tint = f.custom.g;
  f.albedo = ground * mix(0.62, 1.12, up) * (0.92 + 0.16 * tint);
  f.ao = mix(0.55, 1.0, up);
  // A blade is one sheet seen from both sides: light either side with its own normal bent
  // halfway to the sky, so that the back of a blade is not lit as though it faced the ground.
  vec3 n = f.front_facing ? f.normal : -f.normal;
  f.normal = normalize(n + vec3(0.0, 1.0, 0.0));
}
