#pragma once

// The objects layer's entry: registers the classes of this layer with the table core's object
// registry, the render-quality balls as the ball service (unless another one than the plain
// physics ball is registered already), the play camera and the lighting reader, and
// the scene's game hooks that need the balls (the table ball by index, the ball-ball response).
// The program calls it once at start-up, tests before they load a table.
void PBObjects_Register();

// A ball without render actors: the ball actor, its sphere and the physics (every quality).
class CPBBallBase;
CPBBallBase* PBObjects_CreatePhysicsBall(int quality);
// The ball of a render quality: 0 CPBBallLow, 1 CPBBallMid, 2 (and others) CPBBallHD.
CPBBallBase* PBObjects_CreateBall(int quality);
