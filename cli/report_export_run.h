#pragma once
// What `export` and `report` share once their arguments are read: open the company,
// its translations, run the export job, and print the files written (a refused
// signature's report on standard error; the unsigned PDF is still the export).

#include "cli/command.h"
#include "reports/report_job.h"

namespace velmora::cli {

int runExportJob(const QString& companyDir, const reports::ExportJob& job, const Io& io);

} // namespace velmora::cli
