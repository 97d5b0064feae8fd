// The room's list of the layers that carry an effect.
#include <algorithm>

#include "Files/Room/Room.h"

void CRoom::AddEffectLayer(int32_t layerId) {
    if (std::find(m_effectLayers.begin(), m_effectLayers.end(), layerId) == m_effectLayers.end())
        m_effectLayers.push_back(layerId);
}

void CRoom::RemoveEffectLayer(int32_t layerId) {
    auto it = std::find(m_effectLayers.begin(), m_effectLayers.end(), layerId);
    if (it == m_effectLayers.end()) return;
    *it = m_effectLayers.back();
    m_effectLayers.pop_back();
}
