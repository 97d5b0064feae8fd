// Sequence elements drawn: the element's transform, then the visible tracks
// walked with their evaluation nodes, each node's matrix placing what its
// track draws. Graphic tracks draw the sprite of their keyframe at the head,
// particle tracks their system, text tracks their key's text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Shader.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Run/Run.h"
#include "Files/Instance/CInstance.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvalPath.h"
#include "Files/Sequence/SequenceGraphicTrack.h"
#include "Files/Sequence/SequenceGraphicTrackStep.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

bool IsParameterTrack(int32_t type) {
    return type == TRACK_REAL || type == TRACK_COLOUR || type == TRACK_BOOL || type == TRACK_STRING ||
           type == TRACK_AUDIOEFFECT;
}

const CTrackKeyBase* FirstChannel(const Keyframe* key) {
    const KeyChannelMap* map = key->channels;
    if (map == nullptr) return nullptr;
    for (int32_t i = 0; i < map->capacity; ++i)
        if (map->entries[i].hash != 0 && map->entries[i].value) return map->entries[i].value;
    return nullptr;
}

// The walk keeps the matrix of what is being drawn to itself: the node
// matrices down to the element's transform, on top of the world matrix the
// renderer held when the element's drawing began. Graphic tracks place
// their sprites' corners by it directly, since setting the world matrix
// ends the renderer's batch and so would make every sprite a draw of its
// own; what needs the world matrix itself sets it for its own drawing.
Matrix44 s_seqDrawPlace;
Matrix44 s_seqDrawBase;
// True while s_seqDrawPlace moves points within the drawing plane only:
// tested wherever the matrix is made by a full product, and kept by the
// plane's product, which leaves the constant cells as they are.
bool s_seqDrawInPlane = true;

// Depth and the homogeneous coordinate pass through the matrix unchanged:
// what element placements and node matrices nearly always are. The ten
// constant cells are compared by their bits, in three runs, at every track
// drawn; a cell of negative zero fails the test and so takes the full
// product, which places every corner alike.
inline bool SeqDrawMovesInPlane(const Matrix44& a) {
    static constexpr float kSeqDrawPlaneConstants[10] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1};
    const float* m = a.m;
    const float* k = kSeqDrawPlaneConstants;
    return std::memcmp(m + 2, k, 2 * sizeof(float)) == 0 && std::memcmp(m + 6, k + 2, 6 * sizeof(float)) == 0 &&
           std::memcmp(m + 14, k + 8, 2 * sizeof(float)) == 0;
}

// The cells of a matrix that moves points within the plane which are not
// its constant zeros and ones: the turn and scale (0, 1, 4, 5) and the move
// (12, 13).
struct SeqDrawPlaneCells {
    float m0, m1, m4, m5, m12, m13;
};

SeqDrawPlaneCells SeqDrawPlaneCellsOf(const Matrix44& a) {
    return {a.m[0], a.m[1], a.m[4], a.m[5], a.m[12], a.m[13]};
}

void SeqDrawSetPlaneCells(Matrix44* a, const SeqDrawPlaneCells& c) {
    a->m[0] = c.m0, a->m[1] = c.m1, a->m[4] = c.m4, a->m[5] = c.m5, a->m[12] = c.m12, a->m[13] = c.m13;
}

// *place, holding the parent whose cells are `b`, becomes node x parent for
// two matrices that move points within the plane. Only the turn, scale and
// move of the plane can differ from the parent's; each is the four-by-four
// product's sum without its terms of zero, so it differs from that sum only
// in the sign of a zero (and where a cell is not finite, when no corner it
// places shows anyway). A sixth of the full product's work, at every track
// drawn.
void SeqDrawComposeInPlane(Matrix44* place, const Matrix44& node, const SeqDrawPlaneCells& b) {
    const float* a = node.m;
    SeqDrawSetPlaneCells(place, {a[0] * b.m0 + a[1] * b.m4, a[0] * b.m1 + a[1] * b.m5, a[4] * b.m0 + a[5] * b.m4,
                                 a[4] * b.m1 + a[5] * b.m5, a[12] * b.m0 + a[13] * b.m4 + b.m12,
                                 a[12] * b.m1 + a[13] * b.m5 + b.m13});
}

// The first of the tracks from `track` on that is not a parameter track:
// parameter tracks draw nothing and have no node of their own.
CSequenceBaseTrack* SeqDrawFirstDrawable(CSequenceBaseTrack* track);

// The renderer's world matrix is the walk's for as long as this lives.
class SeqDrawWorldScope {
public:
    SeqDrawWorldScope() {
        Matrix44 world;
        Matrix_Multiply(&world, &s_seqDrawPlace, &s_seqDrawBase);
        Graphics::SetMatrix(MATRIX_WORLD, &world);
    }
    ~SeqDrawWorldScope() { Graphics::SetMatrix(MATRIX_WORLD, &s_seqDrawBase); }
    SeqDrawWorldScope(const SeqDrawWorldScope&) = delete;
    SeqDrawWorldScope& operator=(const SeqDrawWorldScope&) = delete;
};

// The frame of a plain sprite `t` frames into its keyframe.
float PlainSpriteFrame(const CSprite* sprite, float t) {
    const int32_t count = sprite->frameCount;
    auto frame = static_cast<int64_t>(std::trunc(t));
    if (frame < 0) {
        const int64_t rest = (-frame) % count;
        return rest == 0 ? 0 : static_cast<float>(count - rest);
    }
    return static_cast<float>(frame % count);
}

inline uint32_t ItemColour(const CLayerSequenceElement* element, const TrackEvalValues& v, float* alpha) {
    const auto blend = static_cast<uint32_t>(element->m_blend);
    // Untinted, the usual case: each channel's product is the element's own
    // whole number, so the blend's bytes and alpha pass through as they are.
    // Compared by their bits (a negative zero takes the arithmetic below).
    static constexpr float kSeqDrawUntinted[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    if (std::memcmp(v.colourMultiply, kSeqDrawUntinted, sizeof v.colourMultiply) == 0 &&
        std::memcmp(v.colourAdd, kSeqDrawUntinted + 4, sizeof v.colourAdd) == 0) {
        *alpha = std::min(1.0f, element->m_alpha);
        return blend & 0xFFFFFFu;
    }
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        const float base = static_cast<float>((blend >> (8 * c)) & 0xFF);
        float value = std::min(255.0f, base * (v.colourMultiply[c] + v.colourAdd[c]));
        if (!(value > 0)) value = 0;
        colour |= static_cast<uint32_t>(value) << (8 * c);
    }
    *alpha = std::min(1.0f, (v.colourMultiply[3] + v.colourAdd[3]) * element->m_alpha);
    return colour;
}

// The keyframe comes from the node's key cache, which the step filled for
// the same head: the store is searched again only when the head left the
// keyframe's span or a track, keyframe or length changed since.
void DrawGraphicTrack(const CLayer* layer, const CLayerSequenceElement* element, TrackEvalNode* node,
                      CSequenceBaseTrack* track, const CSequence* sequence, float head) {
    const CIndexTrackKey* data = nullptr;
    const int32_t at = Sequence_GraphicKeyOf(&node->values.graphicKey, track, head, sequence->length, &data);
    if (at < 0) return;
    CSprite* sprite = data != nullptr ? Sprite_Get(data->index) : nullptr;
    if (sprite == nullptr) return;
    const TrackEvalValues& v = node->values;
    float image = 0;
    if (sprite->frameCount >= 2) {
        const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
        const float t = Sequence_GraphicKeyTime(sprite, sequence, store, at, v, head);
        if (v.overrideFlags & kNodeImageIndexSet) {
            image = std::trunc(v.imageIndex);
            image = std::min(image, static_cast<float>(sprite->frameCount - 1));
            if (!(image > 0)) image = 0;
        } else if (sprite->hasSequence && sprite->sequence != nullptr) {
            // -1 (no frame there) draws nothing.
            const CSequence* own = sprite->sequence;
            image = static_cast<float>(Sequence_SpriteSequenceFrame(own, Sequence_SpriteSequenceTime(own, t)));
        } else if (!sprite->hasSequence) {
            image = PlainSpriteFrame(sprite, t);
        }
    }
    float alpha;
    const uint32_t colour = ItemColour(element, v, &alpha);
    if (!(alpha > 0)) alpha = 0;
    const float x = static_cast<float>(sprite->xOrigin) + layer->m_x;
    const float y = static_cast<float>(sprite->yOrigin) + layer->m_y;
    // Placed on the CPU so the batch goes on, while the walk's matrix keeps
    // the drawing plane (corners placed by it keep the draw depth); under a
    // game's own shader the track's matrix is set as before, since the
    // shader may read it.
    if (s_seqDrawInPlane && Shader_Pending() == nullptr &&
        sprite->DrawPlaced(s_seqDrawPlace, s_seqDrawBase, colour, image, x, y, alpha))
        return;
    const SeqDrawWorldScope world;
    sprite->Draw(colour, image, x, y, 1, 1, 0, alpha);
}

// A frame size of the node as whole pixels (out-of-range sizes clamp).
int32_t SeqDrawFramePixels(float size) {
    const float t = std::trunc(size);
    if (!(t > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
    if (!(t < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(t);
}

void DrawTextTrack(const CLayerSequenceElement* element, const TrackEvalNode* node, CSequenceBaseTrack* track,
                   const CSequence* sequence, float head) {
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    if (store == nullptr) return;
    const int32_t at = store->FindKeyIndex(head, sequence->length);
    if (at < 0 || store->keys[at] == nullptr) return;
    const auto* key = static_cast<const CTextTrackKey*>(FirstChannel(store->keys[at]));
    if (key == nullptr || key->text == nullptr) return;
    const TrackEvalValues& v = node->values;
    float alpha;
    const uint32_t colour = ItemColour(element, v, &alpha);
    const uint64_t set = v.setFlags;
    const int32_t width = (set & (1ull << 20)) ? SeqDrawFramePixels(v.frameSizeX) : -1;
    const int32_t height = (set & (1ull << 20)) ? SeqDrawFramePixels(v.frameSizeY) : -1;
    const SeqDrawWorldScope world;
    GR_MarkWorldMatrixDirty();
    Text_DrawItem(key->text, key->fontIndex, colour, key->alignment, key->wrap, &v.textEffect, alpha, width, height,
                  (set & (1ull << 21)) ? v.characterSpacing : 0, (set & (1ull << 22)) ? v.lineSpacing : 0,
                  (set & (1ull << 23)) ? v.paragraphSpacing : 0, true);
}

// The instance whose element is being drawn (its particle systems).
CSequenceInstance* s_seqDrawInstance = nullptr;

void DrawParticleTrack(const CLayerSequenceElement* element, const TrackEvalNode* node, CSequenceBaseTrack* track,
                       const CSequence* sequence, float head) {
    float alpha;
    const uint32_t colour = ItemColour(element, node->values, &alpha);
    const SeqDrawWorldScope world;
    GR_MarkWorldMatrixDirty();
    Room_DrawSequenceParticleTrack(s_seqDrawInstance, track, sequence, head, colour, alpha);
}

// The instances the track's key at the head drives, which scripts left to
// the sequence to draw (drawn by a sequence, visible and live), each at its
// own place: the world matrix is the identity meanwhile. The track's path
// is on the walk's stack, so each key finds its instance as the players
// recorded it.
void DrawInstanceTrack(CSequenceBaseTrack* track, const CSequence* sequence, float head) {
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    if (store == nullptr || s_seqDrawInstance == nullptr) return;
    const int32_t at = store->FindKeyIndex(head, sequence->length);
    if (at < 0 || store->keys[at] == nullptr || store->keys[at]->channels == nullptr) return;
    const KeyChannelMap* map = store->keys[at]->channels;
    SequenceEvalPath_Push(store->keys[at]);
    const Matrix44 saved = Graphics::GetMatrix(MATRIX_WORLD);
    Matrix44 identity;
    Matrix_Identity(&identity);
    Graphics::SetMatrix(MATRIX_WORLD, &identity);
    constexpr uint32_t kMask = INSTFLAG_DRAWN_BY_SEQUENCE | INSTFLAG_DESTROY_PENDING | INSTFLAG_VISIBLE |
                               INSTFLAG_DEACTIVATED | INSTFLAG_MARKED;
    constexpr uint32_t kWanted = INSTFLAG_DRAWN_BY_SEQUENCE | INSTFLAG_VISIBLE;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (map->entries[i].hash == 0 || map->entries[i].value == nullptr) continue;
        SequenceEvalPath_Push(map->entries[i].value);
        const auto found = s_seqDrawInstance->instanceStates.find(SequenceEvalPath());
        CInstance* instance = found != s_seqDrawInstance->instanceStates.end() && found->second.instance >= 0
                                  ? InstanceIdMap_Find(found->second.instance)
                                  : nullptr;
        if (instance != nullptr && (instance->m_Instflags & kMask) == kWanted) Layer_DrawInstanceItself(instance);
        SequenceEvalPath_Pop();
    }
    Graphics::SetMatrix(MATRIX_WORLD, &saved);
    SequenceEvalPath_Pop();
}

void DrawTracks(const CLayer* layer, const CLayerSequenceElement* element, TrackEvalNode* node,
                CSequenceBaseTrack* track, const CSequence* sequence, float head);

// How many clip masks enclose what is being drawn: the stencil level the
// innermost one raised its area to. An 8-bit stencil holds 255 levels; the
// render-state stack, which every mask pushes, far fewer.
int32_t s_seqDrawClipLevel = 0;
constexpr int32_t kSeqDrawMaxClipLevel = 16;

// Where the mask draws (alpha above 0) the stencil rises from the enclosing
// level by one, the subject draws only where it stands at that level, and
// the mask drawn again lowers it back, so masks nest and every mask leaves
// the stencil as it found it. A mask without mask or subject draws nothing.
void DrawClipMaskTrack(const CLayer* layer, const CLayerSequenceElement* element, const TrackEvalNode* node,
                       CSequenceBaseTrack* track, const CSequence* sequence, float head) {
    CSequenceBaseTrack* maskTrack = nullptr;
    CSequenceBaseTrack* subjectTrack = nullptr;
    TrackEvalNode* maskNode = nullptr;
    TrackEvalNode* subjectNode = nullptr;
    TrackEvalNode* child = node->firstChild;
    for (CSequenceBaseTrack* t = track->firstChild; t != nullptr; t = t->nextSibling) {
        if (IsParameterTrack(t->type) || !t->IsEnabled()) continue;
        if (t->type == TRACK_CLIPMASK_MASK && maskTrack == nullptr) {
            maskTrack = t;
            maskNode = child;
        } else if (t->type == TRACK_CLIPMASK_SUBJECT && subjectTrack == nullptr) {
            subjectTrack = t;
            subjectNode = child;
        }
        if (child != nullptr) child = child->next;
    }
    if (maskNode == nullptr || subjectNode == nullptr || s_seqDrawClipLevel >= kSeqDrawMaxClipLevel) return;
    RenderStateManager& states = g_RenderStateManager;
    const uint32_t level = static_cast<uint32_t>(s_seqDrawClipLevel);
    states.PushState();
    const uint32_t colourWrite = states.GetRenderState(rs::COLORWRITEENABLE);
    const uint32_t zWrite = states.GetRenderState(rs::ZWRITEENABLE);
    const uint32_t alphaTest = states.GetRenderState(rs::ALPHATESTENABLE);
    const uint32_t alphaRef = states.GetRenderState(rs::ALPHATESTREF);
    const uint32_t alphaFunc = states.GetRenderState(rs::ALPHATESTFUNC);
    auto maskPass = [&](uint32_t ref, uint32_t op) {
        states.SetRenderState(rs::ALPHATESTENABLE, 1);
        states.SetRenderState(rs::ALPHATESTREF, 0);
        states.SetRenderState(rs::ALPHATESTFUNC, 5);  // greater
        states.SetRenderState(rs::STENCILENABLE, 1);
        states.SetRenderState(rs::STENCILFUNC, 3);  // equal
        states.SetRenderState(rs::COLORWRITEENABLE, 0);
        states.SetRenderState(rs::ZWRITEENABLE, 0);
        states.SetRenderState(rs::STENCILREF, ref);
        states.SetRenderState(rs::STENCILPASS, op);
        SequenceEvalPath_Push(maskTrack);
        DrawTracks(layer, element, maskNode->firstChild, maskTrack->firstChild, sequence, head);
        SequenceEvalPath_Pop();
    };
    maskPass(level, 7);  // increment
    states.SetRenderState(rs::COLORWRITEENABLE, colourWrite);
    states.SetRenderState(rs::ZWRITEENABLE, zWrite);
    states.SetRenderState(rs::ALPHATESTENABLE, alphaTest);
    states.SetRenderState(rs::ALPHATESTREF, alphaRef);
    states.SetRenderState(rs::ALPHATESTFUNC, alphaFunc);
    states.SetRenderState(rs::STENCILREF, level + 1);
    states.SetRenderState(rs::STENCILPASS, 1);  // keep
    ++s_seqDrawClipLevel;
    SequenceEvalPath_Push(subjectTrack);
    DrawTracks(layer, element, subjectNode->firstChild, subjectTrack->firstChild, sequence, head);
    SequenceEvalPath_Pop();
    --s_seqDrawClipLevel;
    maskPass(level + 1, 8);  // decrement
    states.PopState(false);
}

CSequenceBaseTrack* SeqDrawFirstDrawable(CSequenceBaseTrack* track) {
    while (track != nullptr && IsParameterTrack(track->type)) track = track->nextSibling;
    return track;
}

void DrawTracks(const CLayer* layer, const CLayerSequenceElement* element, TrackEvalNode* node,
                CSequenceBaseTrack* track, const CSequence* sequence, float head) {
    for (; track != nullptr; track = track->nextSibling) {
        if (IsParameterTrack(track->type) || !track->IsEnabled()) continue;
        // A mask and a subject are drawn only by their clip mask.
        const bool clipPart = track->type == TRACK_CLIPMASK_MASK || track->type == TRACK_CLIPMASK_SUBJECT;
        if (track->IsVisible() && node != nullptr && !clipPart) {
            SequenceEvalPath_Push(track);
            // Either product differs from the plain four-by-four one only
            // in the sign of a zero, which places every corner alike. The
            // plane's product changes six cells, so only they are kept.
            const bool savedInPlane = s_seqDrawInPlane;
            const Matrix44& local = node->values.matrix;
            const bool planeProduct = savedInPlane && SeqDrawMovesInPlane(local);
            const SeqDrawPlaneCells savedCells = SeqDrawPlaneCellsOf(s_seqDrawPlace);
            Matrix44 saved;
            if (planeProduct) {
                SeqDrawComposeInPlane(&s_seqDrawPlace, local, savedCells);
            } else {
                saved = s_seqDrawPlace;
                Matrix_MultiplyPacked(&s_seqDrawPlace, &local, &saved);
                s_seqDrawInPlane = SeqDrawMovesInPlane(s_seqDrawPlace);
            }
            if (track->type == TRACK_CLIPMASK) DrawClipMaskTrack(layer, element, node, track, sequence, head);
            if (track->type == TRACK_GRAPHIC) DrawGraphicTrack(layer, element, node, track, sequence, head);
            if (track->type == TRACK_TEXT) DrawTextTrack(element, node, track, sequence, head);
            if (track->type == TRACK_PARTICLE) DrawParticleTrack(element, node, track, sequence, head);
            if (track->type == TRACK_INSTANCE) DrawInstanceTrack(track, sequence, head);
            // A nested sequence's nodes hang below its track's node; its
            // keyframe, key and sequence join the path as in the playback walk.
            if (track->type == TRACK_SEQUENCE && node->values.nestedSequence != nullptr) {
                const CSequence* nested = node->values.nestedSequence;
                const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
                const int32_t at = store != nullptr ? store->FindKeyIndex(head, sequence->length) : -1;
                const Keyframe* keyframe = at >= 0 ? store->keys[at] : nullptr;
                SequenceEvalPath_Push(keyframe);
                SequenceEvalPath_Push(keyframe != nullptr ? FirstChannel(keyframe) : nullptr);
                SequenceEvalPath_Push(nested);
                DrawTracks(layer, element, node->firstChild, nested->firstTrack, nested, node->values.nestedHead);
                SequenceEvalPath_Pop();
                SequenceEvalPath_Pop();
                SequenceEvalPath_Pop();
            } else if (track->type != TRACK_CLIPMASK) {
                // A graphic track's children are nearly always its
                // parameter tracks alone, below which nothing draws.
                if (CSequenceBaseTrack* child = SeqDrawFirstDrawable(track->firstChild))
                    DrawTracks(layer, element, node->firstChild, child, sequence, head);
            }
            if (planeProduct)
                SeqDrawSetPlaneCells(&s_seqDrawPlace, savedCells);
            else
                s_seqDrawPlace = saved;
            s_seqDrawInPlane = savedInPlane;
            SequenceEvalPath_Pop();
        }
        if (node != nullptr) node = node->next;
    }
}

}  // namespace

void Layer_DrawSequence(const CLayer* layer, CLayerSequenceElement* element) {
    CSequenceInstance* instance = SequenceManager_GetInstance(element->m_instanceId);
    if (instance == nullptr) return;
    Room_InstallSequencePlayers();
    const SequenceElementView view = Room_SequenceElementView(element);
    SequenceInstance_Update(instance, element->m_changed != 0, true, FrameTimer::GetFPS(), &view);
    element->m_changed = 0;
    const CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex);
    if (sequence == nullptr || instance->firstNode == nullptr) return;
    Matrix44 placed;
    Matrix_Identity(&placed);
    const bool transformed = element->m_x != 0 || element->m_y != 0 || element->m_angle != 0 ||
                             element->m_xscale != 1 || element->m_yscale != 1;
    if (transformed) {
        Matrix44 scale, rotation;
        Matrix_Identity(&scale);
        scale.m[0] = element->m_xscale;
        scale.m[5] = element->m_yscale;
        Matrix_BuildRotationZ(&rotation, element->m_angle);
        Matrix_Multiply(&placed, &scale, &rotation);
        placed.m[12] = element->m_x;
        placed.m[13] = element->m_y;
    }
    if (sequence->xOrigin != 0 || sequence->yOrigin != 0) {
        Matrix44 origin, product;
        Matrix_Identity(&origin);
        origin.m[12] = -sequence->xOrigin;
        origin.m[13] = -sequence->yOrigin;
        Matrix_Multiply(&product, &origin, &placed);
        placed = product;
    }
    // An instance's draw event run from an instance track may draw another
    // element: what this walk keeps is put back after.
    const Matrix44 outerPlace = s_seqDrawPlace, outerBase = s_seqDrawBase;
    const bool outerInPlane = s_seqDrawInPlane;
    CSequenceInstance* const outerInstance = s_seqDrawInstance;
    s_seqDrawPlace = placed;
    s_seqDrawInPlane = SeqDrawMovesInPlane(placed);
    s_seqDrawBase = Graphics::GetMatrix(MATRIX_WORLD);
    s_seqDrawInstance = instance;
    SequenceEvalPath_Push(sequence);
    DrawTracks(layer, element, instance->firstNode, sequence->firstTrack, sequence, instance->headPosition);
    SequenceEvalPath_Pop();
    s_seqDrawInstance = outerInstance;
    s_seqDrawPlace = outerPlace;
    s_seqDrawInPlane = outerInPlane;
    s_seqDrawBase = outerBase;
}
