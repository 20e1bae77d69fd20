// XML reader throughput: parse of a generated 1 MB UI file, read from disk as the GUI does.

#include "engine/CPCHeapManager.h"
#include "engine/XML_Parser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A screen file of about 1 MB: ten panels of controls, each control with its attributes, a
// comment and six typed settings, as the menu screens are written.
std::string MakeUiFile() {
    // Starts with the UTF-8 byte order mark and uses CRLF line ends, so the parser has to cope
    // with both.
    std::string s = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    s += "<GUIScreenSpecification name=\"BenchScreen\" mRSID=\"0x00010001\">\r\n";
    // Runs on across panels, which keeps the button names unique in the whole file.
    int control = 0;
    // The number of panels follows from the size limit, 1,046,528 bytes. The 2048 bytes held back
    // leave room for the last control and the closing tags, so the file stays under 1 MiB.
    for (int panel = 0; s.size() < (1u << 20) - 2048; ++panel) {
        s += "  <GUIPanelSpecification name=\"panel_" + std::to_string(panel) + "\" mLayer=\"2\">\r\n";
        for (int i = 0; i < 100 && s.size() < (1u << 20) - 2048; ++i, ++control) {
            const std::string n = std::to_string(control);
            s += "    <!-- Control " + n +
                 ": a menu button; the caption is localised and the callback is registered by name "
                 "with the GUI manager at start-up -->\r\n";
            s += "    <GUIButtonSpecification name=\"button_" + n +
                 "\" mRSID=\"0x00010023\" mFont=\"MenuFont\" mAlign=\"centre\" mSound='select'>\r\n";
            s += "      <mX>" + std::to_string(120 + control % 640) + "</mX>\r\n";
            // The value wraps and carries a unit: control 450 gives 48 + 50, written as 98px.
            s += "      <mY>" + std::to_string(48 + control % 400) + "px</mY>\r\n";
            s += "      <mScale>1.25</mScale>\r\n";
            s += "      <mColour>{1.0 0.5 0.25 1.0}</mColour>\r\n";
            // The entity makes the parser do more than copy the text.
            s += "      <mText>Caption of button " + n +
                 " that is long enough to wrap twice on the smaller screens &amp; more</mText>\r\n";
            s += "      <mCallback>MainMenu_OnSelect_" + n + "</mCallback>\r\n";
            s += "    </GUIButtonSpecification>\r\n";
        }
        s += "  </GUIPanelSpecification>\r\n";
    }
    s += "</GUIScreenSpecification>\r\n";
    return s;
}

void BM_XmlParseUiFile(benchmark::State& state) {
    CPCHeapManager* heaps = CPCHeapManager::GetInstance();
    heaps->PushHeap(kHeapResource); // file buffers come from the resource heap, as in the program

    char dir[] = "/tmp/pbbench.XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(dir) + "/BenchScreen_GUIScreen.xml";
    const std::string text = MakeUiFile();
    // A file that can't be opened is not reported here; it shows up as a failed parse in the loop.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    int elements = 0;
    for (auto _ : state) {
        // A new parser for each pass, so building it, reading the file, parsing and freeing the
        // tree are all timed.
        XML_Parser* parser = new XML_Parser;
        if (!parser || !parser->Load(path.c_str(), 0) || parser->mRoot.mChildCount == 0) {
            state.SkipWithError("parse failed");
            delete parser;
            break;
        }
        elements = parser->mRoot.mChildCount;
        benchmark::DoNotOptimize(parser->mRoot.mChildren);
        delete parser;
    }
    // Counts the whole file, including its comments and line ends.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["file_KiB"] = static_cast<double>(text.size()) / 1024.0;
    state.counters["panels"] = elements;

    // The file goes first, because rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(dir);
    // Balances the PushHeap at the top, so a repeated run starts from the same heap stack.
    heaps->PopHeap();
}
BENCHMARK(BM_XmlParseUiFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
