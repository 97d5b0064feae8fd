/*
 * Answers every name with -1 and kind 0, without searching.
 */
#include "Files/Code/AssetLookupPending.h"

int Asset_GetIndex(const char*, int* assetKind) {
    *assetKind = 0;
    return -1;
}
