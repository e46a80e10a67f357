// Transforms of the scene: rotation, scaling and translation of every vertex in place,
// always about the world origin.
#pragma once

#include "scene/body_store.h"

// A 3 x 3 matrix stored row by row, m[row][column], applied to column vectors.
struct Matrix3 {
    float m[3][3];
};

// One step of a turn: the cosine and sine of the step angle, and the drawn direction
// that the turn 'r' goes about.
struct RotationStep {
    float cos_angle;
    float sin_angle;
    Vertex axis;
};

// Turns one vertex by the step of cosine c and sine s. rotate_vertex_x and
// rotate_vertex_z follow the right-hand rule; rotate_vertex_y turns +x towards +z, the
// opposite sense.
void rotate_vertex_x(Vertex& v, float c, float s);
void rotate_vertex_y(Vertex& v, float c, float s);
void rotate_vertex_z(Vertex& v, float c, float s);

// Builds the rotation by the step of cosine c and sine s about the direction a
// (right-hand rule). A zero axis means the z axis.
Matrix3 build_axis_matrix(const Vertex& a, float c, float s);
// v becomes m v.
void apply_matrix(Vertex& v, const Matrix3& m);

// Turns the body by one step: code 'x', 'y', 'z' about that axis, 'r' about the step's
// axis; any other code leaves the body as it is.
void rotate_body(Body& body, char code, const RotationStep& step);
void scale_body(Body& body, float f);
void translate_body(Body& body, const Vertex& d);

// The same on every live body of the table, in table order.
void rotate_all(char code, const RotationStep& step);
void scale_all(float f);
void translate_all(const Vertex& d);
