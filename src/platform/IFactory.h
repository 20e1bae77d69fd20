#pragma once

#include "engine/CObject.h"
#include "platform/IModel.h"

#include <cstdint>

// Makes the models of mesh resources. The operations are in their fixed order.
class IFactory : public CObject {
public:
    ~IFactory() override;

    // A new model pointed at the mesh; null when none can be made.
    virtual IModel* CreateModel(MeshHeader* mesh) = 0;
    // The emissive model of a light actor; null where the platform offers none.
    virtual IModel* Reserved4(MeshHeader* mesh) = 0;
    virtual IModel* CreateInstancedModel(MeshHeader* mesh, int32_t unused1, int32_t unused2) = 0;
};
