#pragma once
// What the streaming built-ins do to one texture id: make its page resident,
// release its GPU copy, or ask whether it is resident. Entries that do not
// exist, stand on the placeholder texture or have no texture are left alone.

// Answers the entry's texture group (-1 for none, or when nothing was done).
int TextureStreaming_Prefetch(int id);
void TextureStreaming_Release(int id);
bool TextureStreaming_IsResident(int id);
