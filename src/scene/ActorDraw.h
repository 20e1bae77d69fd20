#pragma once

#include "scene/CActor.h"
#include "scene/CVisibleObject.h"

class CSim3DObject;

// The draw of one actor model, shared by the actor kinds, which differ only in the rules below.
struct ActorDrawRules {
    bool testCulled;          // a culled actor is not drawn
    bool debugSelection;      // the test mode's volume view hides it while that view is on
    bool checkAnswers;        // a refused light set or matrix ends the draw
    bool useParent;           // matrices are taken relative to the transform part's parent
    bool uvWithoutSpeed;      // an offset without speed is set too
    bool tintAndAlpha;        // tint and alpha flags set the colour and the alpha
    bool fullDrawMode;        // draw mode 2, 0 for a plain draw, and 1 after the draw
    bool drawMode2Flag;       // flag 0x400: draw mode 2 during the draw
    bool lightingTexture;     // the actor's own diffuse-lighting resource
    bool reflection;          // the environment-map reflection step
    bool transparentMaterial; // flag 0x20: the model's per-frame call before the draw
    bool alphaTest;           // flag 0x200: the alpha-test reference around the draw
    float alphaTestValue;     // the reference; negative: the object's alpha-test level
};

// Draws the actor's model with the rules; the draw step itself runs draw (answering its
// result), or the model's Draw(0) when draw is null. Answers what the draw step answered, or 1
// when nothing was drawn or the draw ended early.
int Actor_DrawModel(CActor& actor, CVisibleModelObject& visible, CSim3DObject* transform,
                    const ActorDrawRules& rules, int (*draw)(CActor& actor, void* context) = nullptr,
                    void* context = nullptr);

// World matrix of a placed actor: diag(scale) x rotation, then the position added to the
// translation row. The rotation comes from the orientation, or from the Euler angles when
// fromEuler is set; it is stored as the transform's rotation matrix.
void Actor_BuildWorldMatrix(CSim3DObject& transform, const CVector3& scale, bool fromEuler);

// The detail level for the camera distance: the first level whose distance range holds it
// strictly, else the last. Changes the model and answers true when the level changed.
bool Actor_ChooseDetailLevel(CActor& actor, CVisibleModelObject& visible);

// Squared distance of the position from the view camera.
float Actor_CameraDistance(const CVector3& position);

// Culled = the volume lies outside the view frustum.
void Actor_FrustumTest(CActor& actor);
