// The quest beacon: an unlit column of "color" whose strength is "intensity", brightest at its
// foot and fading out toward the top. Drawn additively and from both sides.
#define UNSHADED
uniform vec3 color = vec3(1.0, 0.8, 0.35);
uniform float intensity = 1.0;

void fragment(inout Fragment f) {
  // The column is 70 m tall and centred on its node: local y runs from -35 to +35.
  float h = clamp((f.local_position.y + 35.0) / 70.0, 0.0, 1.0);
  float fade = (1.0 - h) * (1.0 - h);
  // Up close the column thins out: a beam standing on the hero, or round the camera, would
  // otherwise lay its full strength over the whole view. Far beams (markers show from 14 m)
  // keep it all.
  float near = clamp((f.view_distance - 2.0) / 8.0, 0.0, 1.0);
  f.albedo = vec3(0.0);
  f.emission = srgb_to_linear(color) * intensity * fade * near;
  // The blend weighs the emission by alpha once more: kept at most 1, so an intensity above 1
  // adds in proportion instead of as its square.
  f.alpha = min(intensity * fade, 1.0);
}
