// The temporary surfaces filters draw through, pooled by exact size and
// given back two step passes after their last use.
#include "Files/Base/Console.h"
#include "Files/Graphics/Surface.h"
#include "Files/Shader/EffectsManager.h"

// Lends surfaces out of m_pool and frees those left idle. An acquire takes an idle entry of the
// same size whose surface still exists, or else creates one, and gives -1 if that fails; the
// caller must hand the surface back with a release, which stamps the time collection counts from.
int32_t EffectsManager::AcquireTempSurface(int32_t width, int32_t height) {
    for (TempSurfaceEntry& entry : m_pool) {
        if (!entry.inUse && entry.width == width && entry.height == height && GR_Surface_Exists(entry.surface)) {
            entry.inUse = true;
            return entry.surface;
        }
    }
    const int32_t surface = GR_Surface_Create(width, height, -1, SURFACE_FORMAT_RGBA8);
    if (surface < 0) return -1;
    m_pool.push_back({width, height, surface, -1, true});
    return surface;
}

void EffectsManager::ReleaseTempSurface(int32_t surface) {
    for (TempSurfaceEntry& entry : m_pool) {
        if (entry.surface != surface) continue;
        if (entry.inUse) {
            entry.inUse = false;
            entry.lastUsed = m_frameCounter;
        } else {
            g_RunnerConsole->Output("Warning: temporary surface %d released when not in use\n", surface);
        }
    }
}

void EffectsManager::CollectTempSurfaces() {
    for (size_t i = 0; i < m_pool.size();) {
        const TempSurfaceEntry& entry = m_pool[i];
        // Released at counter 10, an entry stays at 11 and goes at 12. One whose surface has
        // vanished goes even while in use.
        if ((entry.inUse || m_frameCounter - entry.lastUsed < 2) && GR_Surface_Exists(entry.surface)) {
            ++i;
            continue;
        }
        GR_Surface_Free(entry.surface, false);
        // The last entry fills the gap and i stays put, so the moved entry is checked next.
        m_pool[i] = m_pool.back();
        m_pool.pop_back();
    }
}
