// Transforms of the scene: rotation, scaling and translation of every vertex in place,
// always about the world origin.
#pragma once

#include "scene/body_store.h"

// A 3 x 3 matrix stored row by row, m[row][column], applied to column vectors.
struct Matrix3 {
    float m[3][3];
};

// Turn one vertex by the current rotation step (cos_angle, sin_angle of the view).
// rotate_vertex_x and rotate_vertex_z follow the right-hand rule; rotate_vertex_y
// turns +x towards +z, the opposite sense.
void rotate_vertex_x(Vertex& v);
void rotate_vertex_y(Vertex& v);
void rotate_vertex_z(Vertex& v);

// The rotation by the current step about the direction a (right-hand rule). A zero
// axis means the z axis.
Matrix3 build_axis_matrix(const Vertex& a);
// v becomes m v.
void apply_matrix(Vertex& v, const Matrix3& m);

// code 'x', 'y', 'z': about that axis; 'r': about the view's axis; any other code
// leaves the body as it is.
void rotate_body(Body& body, char code);
void scale_body(Body& body, float f);
void translate_body(Body& body, const Vertex& d);

// The same on every live body of the table, in table order.
void rotate_all(char code);
void scale_all(float f);
void translate_all(const Vertex& d);
