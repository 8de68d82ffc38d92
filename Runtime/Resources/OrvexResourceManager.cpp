/*
 * Hands out one GPU resource per asset identifier and counts its holders in a static map. The
 * first Get makes the entry with a count of 1, later ones add 1, and Release takes 1 away and
 * frees the resource at 0. Each Get therefore needs one matching Release.
 */
#include "Runtime/Resources/OrvexResourceManager.h"

#include "Engine/Log/Log.h"
#include "Runtime/Assets/OrvexAsset.h"

namespace Orvex {

std::shared_ptr<OrvexResource> OrvexResourceManager::Get(OrvexAsset& asset) {
    const int32_t id = asset.GetInstanceID();
    if (auto it = k_resourceCache.find(id); it != k_resourceCache.end()) {
        ++it->second.RefCount;
        return it->second.Resource;
    }
    // Made before it is stored: a failure leaves nothing cached.
    std::shared_ptr<OrvexResource> resource = asset.CreateResource();
    Cache& entry = k_resourceCache[id];
    entry.Resource = std::move(resource);
    entry.RefCount = 1;
    return entry.Resource;
}

void OrvexResourceManager::Release(int32_t instanceID) {
    if (instanceID == 0)
        return;
    auto it = k_resourceCache.find(instanceID);
    if (it == k_resourceCache.end()) {
        Engine::Log::Warning("Trying to release a GPU resource that is not cached.");
        return;
    }
    // Disposed explicitly, because a holder's shared_ptr can outlive the entry. After two Gets the
    // first Release leaves 1 and the second frees the buffers.
    if (--it->second.RefCount == 0) {
        it->second.Resource->Dispose();
        k_resourceCache.erase(it);
    }
}

void OrvexResourceManager::Release(const OrvexAsset& asset) { Release(asset.GetInstanceID()); }

const OrvexResourceManager::Cache* OrvexResourceManager::Find(int32_t instanceID) {
    auto it = k_resourceCache.find(instanceID);
    return it == k_resourceCache.end() ? nullptr : &it->second;
}

} // namespace Orvex
