/*
 * Parses a description and a frame script once, then plays them back as a device node. FromText
 * fills the event, silent-move and presence lists, which stay unchanged afterwards. Advance walks
 * a range of frames and updates m_absValue, and Ioctl reads that array for axis positions and
 * libevemu for the rest. Callers must therefore advance the device before asking for an axis
 * position at a later frame.
 */
#include "tests/unit/gamepad/FakeEvdevDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <evemu.h>
#include <fstream>
#include <sstream>

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Evdev masks start at the low bit of byte 0, so bit 17 sets 0x02 in byte 2. A bit outside the
// buffer is ignored.
void SetBit(uint8_t* bits, size_t bytes, int bit) {
    if (bit >= 0 && static_cast<size_t>(bit) / 8 < bytes) bits[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
}

}  // namespace

std::unique_ptr<FakeEvdevDevice> FakeEvdevDevice::FromText(const std::string& description, const std::string& script) {
    std::unique_ptr<FakeEvdevDevice> device(new FakeEvdevDevice);
    device->m_device = evemu_new(nullptr);
    FILE* in = fmemopen(const_cast<char*>(description.data()), description.size(), "r");
    if (in == nullptr) return nullptr;
    const int read = evemu_read(device->m_device, in);
    std::fclose(in);
    // Leaving early is enough for cleanup, since the destructor of the half-built object deletes
    // the evemu device.
    if (read < 0) return nullptr;
    // Axes start at the positions given in the description, so an axis query before the first
    // scripted move has an answer.
    for (int code = 0; code < ABS_CNT; ++code)
        if (evemu_has_event(device->m_device, EV_ABS, code))
            device->m_absValue[code] = evemu_get_abs_current_value(device->m_device, code);
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned type = 0, code = 0;
        int frame = 0, micro = 0, value = 0;
        // Type and code are read as hex, the value as decimal. The part after the dot must be
        // there to match but is dropped: "E: 3.000000 0003 0001 -5" is axis 1 at -5 in frame 3. A
        // line that fits none of the four forms is skipped.
        if (std::sscanf(line.c_str(), "E: %d.%d %x %x %d", &frame, &micro, &type, &code, &value) == 5) {
            input_event event{};
            event.type = static_cast<uint16_t>(type);
            event.code = static_cast<uint16_t>(code);
            event.value = value;
            device->m_events.push_back({frame, event});
        } else if (std::sscanf(line.c_str(), "S: %d %x %d", &frame, &code, &value) == 3) {
            device->m_silentMoves.push_back({frame, {static_cast<int>(code), value}});
        } else if (std::sscanf(line.c_str(), "U: %d", &frame) == 1) {
            device->m_presence.push_back({frame, false});
        } else if (std::sscanf(line.c_str(), "R: %d", &frame) == 1) {
            device->m_presence.push_back({frame, true});
        }
    }
    return device;
}

std::unique_ptr<FakeEvdevDevice> FakeEvdevDevice::FromFiles(const std::string& descriptionPath,
                                                            const std::string& scriptPath) {
    return FromText(ReadWhole(descriptionPath), scriptPath.empty() ? "" : ReadWhole(scriptPath));
}

FakeEvdevDevice::~FakeEvdevDevice() {
    if (m_device != nullptr) evemu_delete(m_device);
}

// The last matching line in script order wins, so presence lines must be written in ascending
// frame order. With "U: 5" and "R: 9" the node exists up to frame 4, is gone for 5 to 8 and is
// back from 9.
bool FakeEvdevDevice::PresentAt(int frame) const {
    bool present = true;
    for (const auto& [from, state] : m_presence)
        if (from <= frame) present = state;
    return present;
}

std::vector<input_event> FakeEvdevDevice::Advance(int from, int to) {
    // Silent moves go first, so a real event on the same axis in this range has the final say on
    // its position. They are not returned; a reader learns of them only by querying the axis.
    for (const auto& [frame, move] : m_silentMoves)
        if (frame > from && frame <= to && move.first >= 0 && move.first < ABS_CNT) m_absValue[move.first] = move.second;
    std::vector<input_event> out;
    for (const FakeEvdevEvent& e : m_events) {
        // The range excludes its start, so consecutive calls hand out each event once: after
        // Advance(0, 3), Advance(3, 5) begins with frame 4.
        if (e.frame <= from || e.frame > to) continue;
        if (e.event.type == EV_ABS && e.event.code < ABS_CNT) m_absValue[e.event.code] = e.event.value;
        out.push_back(e.event);
    }
    return out;
}

int FakeEvdevDevice::Ioctl(unsigned long request, void* argument) {
    if (_IOC_TYPE(request) != 'E') return -1;
    const unsigned nr = _IOC_NR(request);
    const size_t size = _IOC_SIZE(request);
    // Checked ahead of the answers below, so a test can refuse any of them by number. The number
    // of a capability query includes the event type: 0x23 fails only the one for EV_ABS.
    if (failingRequests.count(nr) != 0) {
        errno = EINVAL;
        return -1;
    }
    auto* bytes = static_cast<uint8_t*>(argument);
    if (nr >= 0x20 && nr < 0x40) {  // EVIOCGBIT
        const int type = static_cast<int>(nr - 0x20);
        std::memset(bytes, 0, size);
        for (int bit = 0; static_cast<size_t>(bit) < size * 8; ++bit) {
            // Type 0 asks for the event types themselves, other types for their codes. The buffer
            // may have room for more bits than there are types, hence the EV_MAX bound.
            const bool set = type == 0 ? bit <= EV_MAX && evemu_has_bit(m_device, bit)
                                       : evemu_has_event(m_device, type, bit);
            if (set) SetBit(bytes, size, bit);
        }
        return static_cast<int>(size);
    }
    // Only the number is compared, because the caller's buffer length is encoded in the request
    // too.
    if (nr == _IOC_NR(EVIOCGNAME(0))) {
        const char* name = evemu_get_name(m_device);
        if (unterminatedName) {
            std::memset(bytes, 'N', size);
            return static_cast<int>(size);
        }
        std::strncpy(reinterpret_cast<char*>(bytes), name, size);
        if (size > 0) bytes[size - 1] = 0;
        // The length includes the closing zero and is capped at the buffer: "Test Pad" gives 9 for
        // a large buffer, while 4 bytes receive "Tes" and a zero and give 4.
        return static_cast<int>(std::min(size, std::strlen(name) + 1));
    }
    if (nr == _IOC_NR(EVIOCGID)) {
        input_id id{};
        id.bustype = static_cast<uint16_t>(evemu_get_id_bustype(m_device));
        id.vendor = static_cast<uint16_t>(evemu_get_id_vendor(m_device));
        id.product = static_cast<uint16_t>(evemu_get_id_product(m_device));
        id.version = static_cast<uint16_t>(evemu_get_id_version(m_device));
        std::memcpy(argument, &id, sizeof id);
        return 0;
    }
    if (nr >= 0x40 && nr < 0x40 + ABS_CNT) {  // EVIOCGABS
        const int code = static_cast<int>(nr - 0x40);
        if (!evemu_has_event(m_device, EV_ABS, code)) {
            errno = EINVAL;
            return -1;
        }
        input_absinfo info{};
        // The position comes from the replayed state, the limits below from the fixed description.
        info.value = m_absValue[code];
        info.minimum = evemu_get_abs_minimum(m_device, code);
        info.maximum = evemu_get_abs_maximum(m_device, code);
        info.fuzz = evemu_get_abs_fuzz(m_device, code);
        info.flat = evemu_get_abs_flat(m_device, code);
        info.resolution = evemu_get_abs_resolution(m_device, code);
        std::memcpy(argument, &info, sizeof info);
        return 0;
    }
    errno = EINVAL;
    return -1;
}
