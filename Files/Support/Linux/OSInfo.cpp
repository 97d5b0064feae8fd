#include "Files/Support/Linux/OSInfo.h"
#include "Files/Support/Support_HMAC.h"
#include "Platform/MemoryManager.h"
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

const char* g_MachineIdFiles[2] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

FILE* OpenMachineId() {
    FILE* file = fopen(g_MachineIdFiles[0], "rb");
    return file != nullptr ? file : fopen(g_MachineIdFiles[1], "rb");
}

double ReadVersion() {
    FILE* pipe = popen("lsb_release -r", "r");
    if (!pipe) return -1;
    char line[256];
    char last[256] = "";
    bool read = false;
    while (fgets(line, sizeof line, pipe)) {
        memcpy(last, line, sizeof last);
        read = true;
    }
    pclose(pipe);
    if (!read) return -1;
    // Skip the release label and its colon, whose characters lie above '9'.
    const char* number = last;
    while (*number > '9') ++number;
    return atof(number);
}

}  // namespace

double OS_GetVersion() {
    static const double version = ReadVersion();
    return version;
}

void OS_SetMachineIdFiles(const char* first, const char* second) {
    g_MachineIdFiles[0] = first != nullptr ? first : "/etc/machine-id";
    g_MachineIdFiles[1] = second != nullptr ? second : "/var/lib/dbus/machine-id";
}

bool OS_GetAppDeviceId(const void* key, size_t keyLength, char (&out)[33]) {
    out[0] = '\0';
    FILE* file = OpenMachineId();
    if (file == nullptr) return false;
    char machineId[257];
    size_t length = fread(machineId, 1, 256, file);
    fclose(file);
    // The id without the line feed that ends the file.
    while (length > 0 && (machineId[length - 1] == '\n' || machineId[length - 1] == '\r' || machineId[length - 1] == ' '))
        --length;
    if (length == 0) return false;
    uint8_t digest[HMAC_SHA1_LENGTH];
    HMAC_SHA1(key, keyLength, machineId, length, digest);
    for (int i = 0; i < 16; ++i) snprintf(out + 2 * i, 3, "%02x", digest[i]);
    return true;
}

void OS_GetDeviceId(char** out) {
    FILE* file = OpenMachineId();
    if (!file) {
        *out = MemoryManager_StrDup("NOT YET SUPPORTED");
        return;
    }
    char machineId[257];
    size_t length = fread(machineId, 1, 256, file);
    fclose(file);
    // The machine id must stay confidential, so scripts get an id derived
    // from it for this runner alone: stable per machine, but not the id.
    static const char kApplicationKey[] = "Quoxel runner device id v1";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    HMAC(EVP_sha256(), machineId, static_cast<int>(length), reinterpret_cast<const unsigned char*>(kApplicationKey),
         sizeof kApplicationKey - 1, digest, &digestLength);
    char text[33];
    for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02x", digest[i]);
    *out = MemoryManager_StrDup(text);
}

const char* OS_GetLanguage() {
    static char language[3] = "en";
    if (const char* name = setlocale(LC_TIME, nullptr)) {
        language[0] = name[0];
        language[1] = name[0] != '\0' ? name[1] : '\0';
    }
    return language;
}

const char* OS_GetRegion() { return "us"; }

char* OS_GetEnvironmentVariable(const char* name) {
    const char* value = name ? getenv(name) : nullptr;
    return MemoryManager_StrDup(value);
}

bool OS_IsNetworkConnected() { return true; }

int OS_GetDeviceKind() { return -1; }
