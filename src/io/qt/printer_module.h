// The printer sink as a module that the command-line program opens only when a
// printed report starts, so that a run whose report goes to the file loads no
// part of Qt. The window links the printer sink directly.
#pragma once

#include "io/console.h"
#include "io/module_loader.h"
#include "io/output_channel.h"
#include "io/qt/printer_sink.h"

namespace pna::qtprint {

// The entry: opens the printer sink of a run as make_printer_factory does (the
// PDF file pdf_override when it is not empty, else the default printer, else
// the PDF file in the working folder), with a Qt GUI application made for it
// when there is none; the returned sink owns both and is deleted by the
// caller; options (may be null) add the footer and the binding margin. Throws
// std::runtime_error when the printer cannot be opened.
using OpenPrintedReport = ReportSink* (*)(OutputChannel* out, const char* pdf_override,
                                          const PrintOptions* options);

inline constexpr Module kPrinterModule{"libpna_printer.so", "印刷"};
inline constexpr ModuleEntry<OpenPrintedReport> kOpenPrintedReport{kPrinterModule,
                                                                   "pna_open_printed_report"};

}  // namespace pna::qtprint

extern "C" __attribute__((visibility("default"))) pna::ReportSink* pna_open_printed_report(
    pna::OutputChannel* out, const char* pdf_override, const pna::qtprint::PrintOptions* options);
