/*
 * Turns the facts of one finished job into indented JSON text. JobReport builds the object from
 * top to bottom and calls Socket for each entry of the sockets array. Both read what the caller
 * has settled beforehand, so the bad-block lists and the status must be filled in before the call.
 * The ordered JSON type keeps the keys in the order they are assigned here. A top-level key with
 * nothing to tell stays in the report as null or as an empty array or object.
 */
#include "Report.h"

#include "Schemes.h"

#include <nlohmann/json.hpp>


namespace nandprog {

namespace {

using Json = nlohmann::ordered_json;

Json Socket(const SocketOutcome& s)
{
    Json j;
    j["socket"] = s.socket;
    j["result"] = ResultName(s.result);
    // Stays null for a pass; the first key assigned turns it into an object. A failure with a
    // report gets the full set of keys, one without gets step and result, and an unfinished socket
    // gets the step alone.
    Json failure = nullptr;
    if (s.failure) {
        const sim::FailureReport& f = *s.failure;
        failure["step"] = s.step;
        failure["operation"] = s.operation;
        failure["operationCode"] = f.op;
        Json address;
        address["word"] = Hex(f.address, 8);
        address["names"] = s.addressKind;
        // Block and page numbers are written just for this kind; for the others, readers have the
        // raw word and the text.
        if (s.addressKind == "logical block") {
            address["block"] = f.block;
            address["page"] = f.page;
        }
        address["text"] = s.address;
        failure["address"] = address;
        failure["data"] = Hex(f.data, 4);
        failure["reason"] = s.reason.empty() ? Json(nullptr) : Json(s.reason);
    } else if (s.result == Result_E::FAIL) {
        failure["step"] = s.step;
        failure["result"] = s.stepResult;
    } else if (s.result == Result_E::NOT_FINISHED) {
        failure["step"] = s.step;
    }
    j["failure"] = failure;
    j["badBlocks"] = s.badBlocksBefore;
    j["badBlocksAfter"] = s.badBlocksAfter;
    return j;
}

} // namespace

std::string JobReport(const JobFacts& facts)
{
    const RunOptions& o = facts.options;
    Json r;
    if (facts.image.name.empty()) {
        r["image"] = nullptr;
    } else {
        r["image"] = {{"name", facts.image.name},
                      {"size", facts.image.fileBytes},
                      {"crc32", Hex(facts.image.crc32, 8)},
                      {"spareBytes", facts.image.spareAdded ? "added, erased (--no-oob)" : "in the image"}};
    }
    // Remains null when the scheme setting was not given. An ID that no registered scheme has
    // still appears, with a null name.
    Json scheme = nullptr;
    Json settings = Json::object();
    for (const auto& v : o.values) {
        settings[v.first] = v.second;
        if (v.first == kSchemeSetting) {
            const std::string name = SchemeName(v.second);
            scheme = {{"id", v.second}, {"name", name.empty() ? Json(nullptr) : Json(name)}};
        }
    }
    Json texts = Json::object();
    for (const auto& t : o.texts)
        texts[t.first] = t.second;
    r["scheme"] = scheme;
    r["settings"] = settings;
    r["textSettings"] = texts;
    r["settingsNeverAsked"] = facts.settingsNeverAsked;
    r["fpga"] = {{"version", Hex(o.fpgaVersion, 4)}, {"revision", o.fpgaRevision}};
    r["stream"] = o.stream;
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json ops = Json::array();
    for (sim::JobStep_E s : o.steps)
        ops.push_back(OperationOption(s));
    r["operations"] = ops;
    r["status"] = facts.status;

    const sim::JobResult& job = facts.job;
    Json error = nullptr;
    if (!job.loaded) {
        error = {{"step", "loading"}, {"message", job.loadError}};
    } else if (const sim::StepRecord* e = job.Error()) {
        const sim::HostError& h = e->call.error;
        error = {{"step", e->name},
                 {"code", h.code},
                 {"line", h.line},
                 {"file", h.file},
                 {"message", h.hasMessage ? Json(h.message) : Json(nullptr)}};
    }
    r["error"] = error;

    Json sockets = Json::array();
    for (const SocketOutcome& s : facts.sockets)
        sockets.push_back(Socket(s));
    r["sockets"] = sockets;

    Json steps = Json::array();
    for (const sim::StepRecord& s : job.steps) {
        Json step = {{"name", s.name}, {"run", s.run}};
        if (s.run) {
            // A step that raised an error has a null result but keeps its times; a step that was
            // not run has just its name and run false.
            step["result"] = s.call.raised ? Json(nullptr) : Json(s.call.result);
            step["virtualTimeNs"] = s.timeNs;
            step["datasheetMinimumNs"] = s.minimumNs;
            step["processorDriven"] = s.ProcessorDriven();
        }
        steps.push_back(step);
    }
    r["steps"] = steps;

    if (o.readOut.empty())
        r["readOut"] = nullptr;
    else
        r["readOut"] = {{"file", o.readOut}, {"written", facts.readOutWritten},
                        {"socket", job.readSocket}, {"bytes", facts.readOutWritten ? job.readBack.size() : 0}};
    r["dump"] = o.dumpDir.empty() ? Json(nullptr) : Json(o.dumpDir);
    // Names and lines that are not UTF-8 keep their place rather than end the report.
    return r.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace nandprog
