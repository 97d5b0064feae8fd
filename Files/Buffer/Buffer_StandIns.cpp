// Stand-ins until the file built-ins land. Delete each line here as its
// service becomes real.
#include "Files/Buffer/Buffer.h"

void InitFileFunctions() {}
void FileText_CloseAll() {}
