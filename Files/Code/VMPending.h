#pragma once
// Temporary stand-ins for the VM, collector and exception services the
// start-up uses; the script runtime replaces them.

// The native exception that carries a thrown script value across native
// frames. Nothing throws it until the VM exists.
class ZZQXNException {};

// The unhandled-exception report, which ends the process.
void VM_ReportUnhandledException(const ZZQXNException& exception);

void Code_Shutdown();
void GC_ReleaseAll();
void GC_Collect();
void GC_DisposeAndReset();
