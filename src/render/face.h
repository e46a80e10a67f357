// The back-face test and the drawing of one face.
#pragma once

#include "scene/body_store.h"

enum FaceStyle : int16_t { FillFaceColor = 0, FillBackground = 1, Outline = 2 };

// 1 when the face turns its front to the observer, 0 when not.
int face_visible(const Body& body, const Face& face);
// Draws the face from the body's projected points, or nothing at all when one of its
// corners lies outside the work area.
void draw_face(const Body& body, const Face& face, int style);
