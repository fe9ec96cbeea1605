/*
 * Turns the choice made in the print window into a PrintRequest and starts a PrintJob with it. The
 * returned starter builds the job's context from the window and its archive, and hands the job to
 * the window only once start() has succeeded; without an archive no job is made.
 */
#include "main/dialogs/printjob/WindowJob.h"

#include <memory>

#include "main/dialogs/print/DNotePrint.h"
#include "main/dialogs/printjob/PrintJob.h"

namespace main {
namespace dialogs {

PrintRequest requestOf(const PrintChoice& choice) {
  PrintRequest request;
  request.print = choice.print;
  request.pageIds = choice.pages;
  request.printerName = choice.printerName;
  request.devMode = choice.devmode;
  request.copies = choice.copies;
  request.autoRotation = choice.autoRotation;
  // Only 1 selects JPEG; any other value gives PNG.
  request.format = choice.format == 1 ? ExportFormat::kJpeg : ExportFormat::kPng;
  request.width = choice.paperWidth;
  request.height = choice.paperHeight;
  request.printable = PixelRect{choice.printable.left, choice.printable.top, choice.printable.right,
                                choice.printable.bottom};
  return request;
}

PrintStarter printJobStarter(DialogOwner* owner) {
  return [owner](DNotePrint& window, const PrintChoice& choice) {
    quillora::document::QuilloraArchive* archive = window.archive();
    if (!archive) return;
    DNotePrint* shown = &window;
    PrintJob::Context context{&window, owner, quillora::JObject::Ptr<quillora::document::QuilloraArchive>(archive),
                              &window, [shown] { shown->close(); }};
    auto job = std::make_shared<PrintJob>(context, requestOf(choice));
    // Refused or cancelled: the window stays as it was, for another choice.
    if (!job->start()) return;
    window.setWorking(true);
    // The window keeps the job from here on; this local pointer ends with the call.
    window.keepJob(std::move(job));
  };
}

}  // namespace dialogs
}  // namespace main
