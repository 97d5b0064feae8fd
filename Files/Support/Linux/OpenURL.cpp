#include "Files/Support/Linux/OpenURL.h"
#include "Files/Base/Console.h"
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

bool Platform_IsOpenableURL(const char* url) {
    if (!url) return false;
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0 ||
           strncasecmp(url, "mailto:", 7) == 0;
}

void Platform_OpenURL(const char* url) {
    // Scripts choose the address: another scheme could make the desktop open
    // or run a local file.
    if (!Platform_IsOpenableURL(url)) {
        g_RunnerConsole->Output("url_open: refused \"%s\" (only http, https and mailto addresses are opened)\n", url ? url : "");
        return;
    }
    // The intermediate child exits at once and is reaped here; the browser
    // launcher is then adopted by init and never left as a zombie.
    pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            execl("/usr/bin/xdg-open", url, url, static_cast<char*>(nullptr));
        }
        _exit(0);
    }
    if (child > 0) waitpid(child, nullptr, 0);
}
