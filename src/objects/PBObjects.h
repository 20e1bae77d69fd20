#pragma once

// The objects layer's entry: registers the classes of this layer with the table core's object
// registry, the plain physics ball as the ball service (unless one is registered already), and
// the scene's game hooks that need the balls (the table ball by index, the ball-ball response).
// The program calls it once at start-up, tests before they load a table.
void PBObjects_Register();

// A ball without render actors: the ball actor, its sphere and the physics (every quality).
class CPBBallBase;
CPBBallBase* PBObjects_CreatePhysicsBall(int quality);
