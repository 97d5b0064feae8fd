/*
 * Runs one movie at a time through a player and two surfaces held in file-wide state. Video_Open
 * closes any earlier movie, opens the new one, creates the surfaces and posts the start event.
 * Playback advances in Video_Draw, which asks the player for a frame that is due and uploads its
 * planes. The volume and looping setters store their value for later movies and pass it to the
 * current one, and CloseCurrent releases everything together.
 */
#include "Files/Video/Video.h"

#include <string>

#include "Files/Base/Console.h"
#include "Files/Graphics/Surface.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Video/VideoEvents.h"
#include "Files/Video/VideoPlayer.h"

namespace {

// The two formats mirror an NV12 frame: one byte of luma per pixel, and interleaved pairs of
// chroma bytes.
constexpr int kLumaFormat = 12;    // surface_r8unorm
constexpr int kChromaFormat = 13;  // surface_rg8unorm

// Owned here and deleted by CloseCurrent; null means no movie, as -1 means no surface.
VideoPlayer* s_player = nullptr;
int32_t s_luma = -1;
int32_t s_chroma = -1;
double s_volume = 1.0;
bool s_looping = false;

// Rounds up so that an odd last column or row keeps its chroma: 1921 gives 961, 1080 gives 540.
int ChromaSize(int size) { return (size + 1) / 2; }

// Can be called with nothing open; the state is cleared before the player is deleted.
void CloseCurrent() {
    if (s_luma >= 0) GR_Surface_Free(s_luma, false);
    if (s_chroma >= 0) GR_Surface_Free(s_chroma, false);
    s_luma = s_chroma = -1;
    VideoPlayer* player = s_player;
    s_player = nullptr;
    delete player;
}

// A name from a script stays inside the bundle: no empty, "." or ".."
// component and no leading '/'.
bool IsBundleName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: "movies/" has size 7, the second
    // pass starts at 7, finds an empty part and refuses the name.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The frame's planes into the surfaces, which follow the frame's size.
void Upload(const AVFrame* frame) {
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0) return;
    // Resizes only on a change: a 1280x720 frame turns the one-pixel placeholders into 1280x720
    // and 640x360.
    if (GR_Surface_GetWidth(s_luma) != w || GR_Surface_GetHeight(s_luma) != h) GR_Surface_Resize(s_luma, w, h);
    if (GR_Surface_GetWidth(s_chroma) != ChromaSize(w) || GR_Surface_GetHeight(s_chroma) != ChromaSize(h))
        GR_Surface_Resize(s_chroma, ChromaSize(w), ChromaSize(h));
    GR_Surface_WritePlane(s_luma, frame->data[0], w, h, frame->linesize[0]);
    // linesize counts bytes and a chroma pixel takes two, so 1280 bytes are a row of 640 pixels.
    GR_Surface_WritePlane(s_chroma, frame->data[1], ChromaSize(w), ChromaSize(h), frame->linesize[1] / 2);
}

}  // namespace

// The earlier movie is closed before the new name is checked, so a failed open leaves no movie and
// answers -1, not 99.
int32_t Video_Open(const char* name) {
    int32_t result = 0;
    if (s_player != nullptr) {
        g_RunnerConsole->Output("video_open: Video already open, closing\n");
        result = 99;
        CloseCurrent();
    }
    // A null name becomes the empty one, which IsBundleName refuses.
    const std::string text = name != nullptr ? name : "";
    const std::string path = std::string("assets/") + "/" + text;
    std::string failure;
    VideoPlayer* player = nullptr;
    if (!IsBundleName(text))
        failure = "Cannot open " + path;
    else
        player = VideoPlayer::Open(path, s_looping, s_volume, &failure);
    if (player == nullptr) {
        g_RunnerConsole->Output("video_open: %s\n", failure.c_str());
        return -1;
    }
    s_player = player;
    // A size the file names only inside the stream is known from the first
    // frame, which resizes the surfaces; until then they hold one pixel.
    const int w = player->Width() > 0 ? player->Width() : 1;
    const int h = player->Height() > 0 ? player->Height() : 1;
    s_luma = GR_Surface_Create(w, h, -1, kLumaFormat);
    s_chroma = GR_Surface_Create(ChromaSize(w), ChromaSize(h), -1, kChromaFormat);
    // Posted once the player and surfaces are in place.
    Video_PostEvent("video_start");
    return result;
}

int32_t Video_Close() {
    if (s_player == nullptr)
        g_RunnerConsole->Output("video_close: No video open\n");
    else
        CloseCurrent();
    return 99;
}

VideoDrawResult Video_Draw() {
    VideoDrawResult result{0, s_luma, s_chroma};
    if (s_player == nullptr)
        result.status = -1;
    else if (s_player->ended)
        result.status = -2;
    else if (s_luma == -1)
        result.status = -3;
    if (result.status != 0) return result;
    // Null means no new frame; the status stays 0 and the surfaces keep their picture.
    const AVFrame* frame = s_player->ConvertFrame();
    // The frame's end may have closed the movie (a script reacting inside
    // the call cannot, but the player may have met the end).
    if (frame != nullptr && s_player != nullptr && s_chroma >= 0) Upload(frame);
    result.luma = s_luma;
    result.chroma = s_chroma;
    return result;
}

void Video_SetVolume(double volume) {
    s_volume = volume;
    if (s_player == nullptr) return;
    s_player->volume = volume;
    if (s_player->voice >= 0 && Audio_IsPlaying(s_player->voice))
        Audio_SoundGain(s_player->voice, static_cast<float>(volume), 1);
}

double Video_GetVolume() { return s_volume; }

void Video_Pause() {
    if (s_player == nullptr) return;
    // The voice is stopped, not suspended, so Video_Resume has to start one again.
    if (s_player->voice >= 0 && Audio_IsPlaying(s_player->voice)) Audio_StopSound(s_player->voice);
    s_player->paused = true;
}

void Video_Resume() {
    if (s_player == nullptr || !s_player->paused) return;
    // Restarts the frame clock; otherwise a 10 second pause at 25 frames a second would count as
    // 250 late frames to skip.
    s_player->nextFrameDue = -1;
    s_player->paused = false;
    s_player->StartVoice();
}

void Video_EnableLoop(bool loop) {
    s_looping = loop;
    if (s_player != nullptr) s_player->looping = loop;
}

bool Video_IsLooping() { return s_looping; }

void Video_SeekTo(int64_t milliseconds) {
    if (s_player == nullptr) return;
    // The player takes seconds: 1500 becomes 1.5, and negative times become 0.
    s_player->Seek(static_cast<double>(milliseconds < 0 ? 0 : milliseconds) / 1000.0);
}

double Video_GetDuration() { return s_player != nullptr ? s_player->DurationMs() : 0; }
double Video_GetPosition() { return s_player != nullptr ? s_player->PositionMs() : 0; }

int32_t Video_GetStatus() {
    // The end outranks a pause, so a finished movie answers 0 even while paused.
    if (s_player == nullptr || s_player->ended) return 0;
    return s_player->paused ? 3 : 2;
}

void Video_Shutdown() { CloseCurrent(); }
