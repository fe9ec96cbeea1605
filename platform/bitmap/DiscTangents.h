// The band swept from one disc to another: the directions of the two outer tangents, shared
// by the line pieces that draw and erase coverage and colour.
#pragma once

#include <cmath>

namespace quillora {
namespace bitmap {

struct DiscTangents {
  enum Case {
    kBand,         // the tangents exist: A and B are set
    kEndDiscOnly,  // no tangents and the end disc is the larger: it contains the start disc
    kNothing,      // no tangents and the start disc contains the end disc, or they coincide
  };

  // Unit directions from a disc's centre to its tangent points: c + q A and c + q B on the
  // disc (c, q). The band's core runs P0 + r0 A, P0 + r0 B, P1 + r1 B, P1 + r1 A,
  // counter-clockwise on the screen.
  float ax, ay, bx, by;

  // With equal radii the tangents are the sides of the segment (none for length 0); with
  // different radii they exist only when neither disc contains the other.
  Case find(float x0, float y0, float r0, float x1, float y1, float r1) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float dr = r0 - r1;
    const float tangents = length * length - dr * dr;
    if (!(length > 0.0f) || (dr != 0.0f && !(tangents > 0.0f))) return dr < 0.0f ? kEndDiscOnly : kNothing;
    const float ux = dx / length;
    const float uy = dy / length;
    if (dr == 0.0f) {
      ax = uy;
      ay = -ux;
      bx = -uy;
      by = ux;
    } else {
      const float k = dr / length;
      const float s = std::sqrt(tangents) / length;
      ax = k * ux + s * uy;
      ay = k * uy - s * ux;
      bx = k * ux - s * uy;
      by = k * uy + s * ux;
    }
    return kBand;
  }
};

}  // namespace bitmap
}  // namespace quillora
