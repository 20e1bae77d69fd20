#pragma once

#include "engine/Vector.h"
#include "objects/PBContact.h"

class CColFace;
class CPBBall;

// The per-frame ball loop and the contact responses shared by every object.

// Steps every table ball (below the table's ball count) that exists, is in state 1 or 2 and has
// a sphere: CPBBall::Step, then the ball actor's visual update. Answers 1.
int StepAllBalls();

// The ball-against-object velocity response (ball = owner of the first actor, object = owner of
// the second). Answers 1.
int BallObject_Collide(ContactRecord* contact);

// The ball-against-ball response, called by the bounding-volume manager for every ball sphere
// that the stepping ball's sphere touches. 0 when the record has no first actor.
int BallBall_Collide(ContactRecord* contact);
// The stepping ball a is put back by the depth (at most a third of its radius at once; its partner
// keeps its place) and, only while the balls approach, both get the impulse of restitution e.
void BallBall_CollidePair(CPBBall* a, float restitution, CPBBall* b, float massB, const CVector3& normal,
                          const CVector3& point, float depth, float massA);
// Ball a bounces off a partner that cannot move.
void BallBall_CollideFixed(CPBBall* a, float restitution, const CVector3& normal, const CVector3& point,
                           float depth, float mass);

// The bounding sphere of a collision face: the largest edge-midpoint sphere (edges a-b, a-c,
// b-c; a later edge only with a strictly larger radius), or the circumsphere when the opposite
// vertex lies outside it. Writes the face's centre and squared radius.
void ColFace_ComputeBoundingSphere(CColFace* face);
// The circumsphere of a triangle (radius + 0.001), or the largest edge-midpoint sphere for a
// degenerate one.
void Triangle_Circumsphere(const CVector3& a, const CVector3& b, const CVector3& c, CVector3* centre,
                           float* radiusSq);

// Rotates v in place about the axis (normalised here; a zero axis stays zero) by the angle in
// degrees. Answers 1.
int Vec3RotateByAxisAngle(CVector3* v, const CVector3& axis, float degrees);
