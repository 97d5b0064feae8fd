#pragma once
// Reading curve records: the "ACRV" chunk's named curves and the curves
// embedded in sequence data.
struct SeqReader;
class CAnimCurve;

// An embedded curve record (skipped word, channel count, channels) at the
// cursor: registered curves are entered in the curve table, the others
// belong to no table. Null when the record is damaged (reported).
CAnimCurve* AnimCurve_LoadRecord(SeqReader& reader, bool registered);
