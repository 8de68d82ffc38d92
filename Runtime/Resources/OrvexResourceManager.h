#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Runtime/Resources/OrvexResource.h"

namespace Orvex {

class OrvexAsset;

// The process-wide cache that gives every asset at most one GPU resource, shared by all
// renderers that show it and counted by reference. Keyed by instance identifier, so a
// renderer can release after its asset was destroyed. Main thread only.
class OrvexResourceManager {
public:
    struct Cache {
        std::shared_ptr<OrvexResource> Resource;
        int32_t RefCount = 0;
    };

    // The shared resource; holders borrow it (the pointer keeps a disposed one safe to test).
    static std::shared_ptr<OrvexResource> Get(OrvexAsset& asset);
    // 0 releases nothing; an identifier without an entry logs a warning.
    static void Release(int32_t instanceID);
    static void Release(const OrvexAsset& asset);

    // The entry for an identifier, or none; for tests and diagnostics.
    static const Cache* Find(int32_t instanceID);

private:
    static inline std::map<int32_t, Cache> k_resourceCache;
};

} // namespace Orvex
