// The sky: a day gradient that follows the sun's height, a warm band at sunrise and sunset, the
// sun and moon discs, stars at night, and clouds from "cloud_noise" whose cover grows with
// "cloud_coverage" and "storm". "flash" lights everything up for a lightning bolt.
uniform vec3 sun_dir = vec3(0.0, 1.0, 0.0);
uniform vec3 moon_dir = vec3(0.0, -1.0, 0.0);
uniform float storm = 0.0;
uniform float flash = 0.0;
uniform float cloud_coverage = 0.4;
uniform sampler2D cloud_noise;

float hash3(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

vec3 sky(vec3 dir) {
  vec3 d = normalize(dir);
  vec3 s = normalize(sun_dir);
  float day = smoothstep(-0.14, 0.22, s.y);
  float sunset = clamp(1.0 - 3.0 * abs(s.y), 0.0, 1.0);
  float up = max(d.y, 0.0);

  vec3 zenith = mix(vec3(0.006, 0.01, 0.035), vec3(0.16, 0.36, 0.78), day);
  vec3 horizon = mix(vec3(0.02, 0.03, 0.07), vec3(0.55, 0.72, 0.92), day);
  float toward_sun = max(dot(d, s), 0.0);
  horizon = mix(horizon, vec3(1.0, 0.45, 0.18), sunset * (0.35 + 0.65 * pow(toward_sun, 3.0)));
  vec3 c = mix(horizon, zenith, pow(up, 0.55));
  // Below the horizon: a dim ground haze.
  if (d.y < 0.0) c = mix(horizon, horizon * 0.35, clamp(-d.y * 3.0, 0.0, 1.0));

  // Sun and its glow.
  float sd = dot(d, s);
  c += vec3(1.0, 0.85, 0.6) * pow(max(sd, 0.0), 12.0) * 0.35 * (0.3 + sunset);
  c += vec3(18.0, 16.0, 13.0) * smoothstep(0.9994, 0.9997, sd) * smoothstep(-0.05, 0.02, s.y);

  // Stars and the moon at night. The stars fade with the brightness of the sky behind them, so
  // that none shows in the glow of dawn or dusk, let alone by day.
  float night = 1.0 - day;
  if (night > 0.0 && d.y > 0.0) {
    vec3 cell = floor(d * 220.0);
    float st = step(0.9965, hash3(cell));
    float bright = dot(c, vec3(0.2126, 0.7152, 0.0722));
    float seen = smoothstep(0.045, 0.015, bright) * smoothstep(0.55, 0.95, night);
    c += vec3(st * seen * 1.2 * smoothstep(0.0, 0.2, d.y));
  }
  vec3 m = normalize(moon_dir);
  float md = dot(d, m);
  c += vec3(0.85, 0.9, 1.0) * smoothstep(0.9990, 0.9994, md) * 1.6 * smoothstep(-0.05, 0.05, m.y);
  c += vec3(0.25, 0.3, 0.45) * pow(max(md, 0.0), 40.0) * 0.25 * night;

  // Clouds on a plane above: projected by height, scrolled slowly.
  if (d.y > 0.0) {
    vec2 p = d.xz / (d.y + 0.12) * 0.35 + vec2(TIME * 0.0015, TIME * 0.0006);
    float n = texture(cloud_noise, p).r * 0.65 + texture(cloud_noise, p * 2.7 + 0.3).r * 0.35;
    float cover = clamp(cloud_coverage + 0.5 * storm, 0.0, 1.0);
    float cl = smoothstep(1.0 - cover, 1.0 - cover + 0.28, n) * smoothstep(0.0, 0.12, d.y);
    vec3 lit = mix(vec3(0.05, 0.06, 0.09), vec3(1.0, 0.97, 0.93), day);
    lit = mix(lit, vec3(1.0, 0.6, 0.4), sunset * 0.6);
    vec3 cloud = mix(lit, lit * 0.35, storm) * (0.75 + 0.25 * n);
    c = mix(c, cloud, cl * (0.85 + 0.15 * storm));
  }

  // Storm: a heavy grey over everything; lightning: a white flash.
  c = mix(c, vec3(0.2, 0.22, 0.25) * (0.25 + 0.75 * day), storm * 0.75);
  c += vec3(0.8, 0.85, 1.0) * flash * 1.5;
  return c;
}
