#ifndef SYS_PROCESS_PROCESSOR_H
#define SYS_PROCESS_PROCESSOR_H

// Processor facts and the platform start-up that reports them.

// The nominal processor clock in Hz, read once from the kernel's cpufreq
// table (or /proc/cpuinfo) and cached; 0 when neither tells it.
double Sys_ProcessorHz();
// A monotonic count at SYS_HIGHRES_COUNTER_HZ (nanoseconds).
double Sys_HighResCounter();
// Automatic detection reports an Intel processor without features.
int Sys_ProcessorVendorId();
// The current text of "sys_cpustring".
const char* Sys_ProcessorText();
// The processor flags that platform start-up stored.
int Sys_ProcessorFeatures();

// The flags of the processor words in the text ("generic", "intel", "amd",
// "mmx", "3dnow", "sse", "sse2", "sse3", "htt", ignoring case). Without a
// known word the warning "WARNING: unknown sys_cpustring '%s'\n" is printed
// and the result is CPUID_GENERIC.
int Sys_ParseProcessorWords(const char* text);
// "AMD CPU", "Intel CPU", "unsupported CPU" or "generic CPU", followed by
// " with " and the features joined by " & " when there are any.
const char* Sys_DescribeProcessor(int flags);

// Platform start-up: the user name, the system's name, the processor (forced
// by "sys_cpustring" or detected) and the memory report.
void Sys_StartPlatform();

#endif
