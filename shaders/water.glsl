// The water plane. Depth below the still water level comes from "depth_map" (one texel per
// terrain sample over "world_rect": x0, z0, width, depth), raised by the flood; shallow water is
// clear and light, deep water dark and opaque. "noise_tex" ripples the surface, "storm" roughens
// it and greys it, "night" dims the highlights. "shallow_color" and "deep_color" are the tint.
uniform sampler2D depth_map;
uniform sampler2D noise_tex;
uniform vec4 world_rect = vec4(-300.5, -300.5, 601.0, 601.0);
uniform float storm = 0.0;
uniform float night = 0.0;
uniform float flood = 0.0;
uniform vec3 shallow_color = vec3(0.36, 0.82, 0.84);
uniform vec3 deep_color = vec3(0.1, 0.4, 0.66);

void vertex(inout Vertex v) {
  vec2 p = v.position.xz;
  float amp = 0.04 + 0.32 * storm;
  float speed = 1.0 + 1.6 * storm;
  v.position.y += amp * (sin(p.x * 0.21 + TIME * 1.3 * speed) * 0.6 + sin(p.y * 0.17 - TIME * 1.1 * speed) * 0.4);
}

void fragment(inout Fragment f) {
  vec2 p = f.world_position.xz;
  vec2 uv = (p - world_rect.xy) / world_rect.zw;
  float depth = texture(depth_map, uv).r * 10.0 + flood * 3.0;
  float t = TIME * (0.02 + 0.05 * storm);
  float n1 = texture(noise_tex, p * 0.021 + vec2(t, t * 0.7)).r;
  float n2 = texture(noise_tex, p * 0.067 - vec2(t * 1.3, t * 0.4)).r;
  float rough = 0.35 + 1.4 * storm;
  vec3 n = normalize(vec3((n1 - 0.5) * rough, 1.0, (n2 - 0.5) * rough));
  f.normal = n;

  float deepness = smoothstep(0.0, 5.0, depth);
  vec3 c = mix(srgb_to_linear(shallow_color), srgb_to_linear(deep_color), deepness);
  c = mix(c, c * vec3(0.55, 0.58, 0.62), storm * 0.7);
  // Foam near the shore and on storm crests.
  float foam = (1.0 - smoothstep(0.0, 0.25, depth)) * 0.5 + storm * smoothstep(0.62, 0.8, n1) * 0.5;
  c = mix(c, vec3(0.9), clamp(foam, 0.0, 1.0) * 0.6);
  f.albedo = c;
  f.alpha = mix(0.45, 0.95, smoothstep(0.0, 2.5, depth));

  // Sun glitter and a cool sky reflection toward the horizon. Powers by squaring and the sky from
  // its ambient light: pow, atan and acos are dear per pixel on the software rasteriser.
  vec3 r = reflect(-f.view_dir, n);
  float g = max(dot(r, LIGHT_DIRECTION), 0.0);
  float g2 = g * g, g8 = g2 * g2 * g2 * g2, g16 = g8 * g8, g64 = g16 * g16 * g16 * g16;
  float glint = g64 * g16 * g8 * g2;  // g^90
  float e = 1.0 - max(dot(f.view_dir, n), 0.0);
  float fresnel = e * e * e * e;
  f.emission = LIGHT_COLOR * glint * 1.6 * (1.0 - night) * (1.0 - 0.8 * storm)
             + sky_ambient(r) * fresnel * 0.35;
}
