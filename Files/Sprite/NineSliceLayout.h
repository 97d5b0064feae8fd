#pragma once
// Where the nine cells of a nine-slice frame come from and where they go,
// along one axis: source edges s0..s3 in frame pixels and destination edges
// d0..d3 from the drawn area's start, for an unsigned drawn size.
struct NineSliceAxis {
    float s[4];
    float d[4];
    float factor;  // how much the centre stretches

    // Destination edges from the source edges and the factor.
    void Place();
};

// size: the drawn size (unsigned); frame: the frame's size; first and last:
// the two margins. Margins are held inside the frame, so that a damaged or
// careless setting never reaches past it; a centre without pixels does not
// stretch.
NineSliceAxis NineSlice_Layout(float size, float frame, float first, float last);

// The texture coordinate of frame position s: the trimmed region starts at
// `offset` in the frame and at `page` on the page, `ratio` = crop / page
// size, `invTexture` = 1 / texture size.
inline float NineSlice_TexCoord(float s, float offset, float page, float ratio, float invTexture) {
    return ((s - offset) / ratio + page) * invTexture;
}
