/*
 * Measures pictures by running ImageMagick and Tesseract as child processes and parsing what they
 * print. The number measures pass through imageValue and imageText, which turn a failed run into
 * -1 or an empty string. Lettering takes two runs: one writes the chosen pixels as black ink on
 * white, the next reads that file. waitForSteadyPicture builds on the measures, comparing each new
 * screenshot with the last acceptable one until the window stops changing.
 */
#include "tests/support/Pictures.h"
#include "tests/support/Processes.h"
#include "tests/support/TestPaths.h"
#include "tests/support/X11Session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace TestSupport {

namespace {

// What ImageMagick works out for a picture, e.g. its mean brightness;
// empty when it could not.
std::string imageText(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // With "info:" as its output, convert prints the -format text to standard output and writes no
    // picture.
    argv.push_back("info:");
    std::string output;
    if (runProgram(argv, &output) != 0)
        return "";
    return output;
}

double imageValue(const std::vector<std::string>& arguments)
{
    std::string output = imageText(arguments);
    // A mean lies between 0 and 1, so -1 cannot be mistaken for a measured value.
    return output.empty() ? -1 : std::atof(output.c_str());
}

// ImageMagick's geometry of the box: WxH+X+Y.
std::string cropGeometry(const PictureBox& box)
{
    // A box with left 10, top 20, width 300 and height 40 gives "300x40+10+20".
    return std::to_string(box.width) + "x" + std::to_string(box.height) + "+" + std::to_string(box.left) + "+"
           + std::to_string(box.top);
}

} // namespace

double litShare(const std::string& png)
{
    // The threshold makes each pixel black or white, so the mean is the share of white ones: 25
    // lit pixels in 100 give 0.25.
    return imageValue({png, "-colorspace", "Gray", "-threshold", "15%", "-format", "%[fx:mean]"});
}

double difference(const std::string& a, const std::string& b)
{
    return imageValue({a, b, "-compose", "difference", "-composite", "-colorspace", "Gray", "-format",
                       "%[fx:mean]"});
}

double differenceWithin(const std::string& a, const std::string& b, const PictureBox& box)
{
    // The crop cuts both pictures before they are composed; +repage drops the offsets the crop
    // leaves on them, so the two cuts lie on each other from their own corners.
    return imageValue({a, b, "-crop", cropGeometry(box), "+repage", "-compose", "difference", "-composite",
                       "-colorspace", "Gray", "-format", "%[fx:mean]"});
}

double shareWhere(const std::string& png, const std::string& fxTest)
{
    return imageValue({png, "-fx", fxTest, "-format", "%[fx:mean]"});
}

namespace {

// What Tesseract reads in the ink of the box, in its page segmentation
// mode `layout`, without the blanks around it.
std::string readInk(const std::string& png, const std::string& fxTest, const PictureBox& box,
                    const std::string& layout)
{
    namespace fs = std::filesystem;
    // For "shots/title.png" the ink goes to "shots/title-lettering.png", so a second reading of
    // the same picture overwrites the first one's ink.
    const std::string ink = fs::path(png).replace_extension().string() + "-lettering.png";
    // Pixels that pass the test become 0, black, and the rest 1, white. The parentheses keep a
    // test that holds operators of its own whole in front of the "?".
    if (runProgram({"convert", png, "-crop", cropGeometry(box), "+repage", "-fx", "(" + fxTest + ") ? 0 : 1", ink})
        != 0)
        return "";
    std::string words;
    if (runProgram({"tesseract", ink, "-", "--psm", layout}, &words) != 0)
        return "";
    // The form feed is among the blanks because Tesseract ends a page with one. Text of nothing
    // but blanks has no first character and gives an empty string.
    const size_t first = words.find_first_not_of(" \t\n\f");
    const size_t last = words.find_last_not_of(" \t\n\f");
    return first == std::string::npos ? "" : words.substr(first, last - first + 1);
}

} // namespace

std::string readLettering(const std::string& png, const std::string& fxTest, const PictureBox& box)
{
    return readInk(png, fxTest, box, "7");
}

std::string readLetteringLines(const std::string& png, const std::string& fxTest, const PictureBox& box)
{
    return readInk(png, fxTest, box, "6");
}

PictureBox changedBox(const std::string& a, const std::string& b)
{
    // Equal pictures give a box of no width.
    std::string box = imageText({"-quiet", a, b, "-compose", "difference", "-composite", "-colorspace", "Gray",
                                 "-threshold", "10%", "-format", "%@"});
    PictureBox found;
    // The text comes as WxH+X+Y, so width and height are read before left and top. Unless four
    // numbers are found, a fresh box is returned, because `found` may be partly filled by then.
    if (std::sscanf(box.c_str(), "%dx%d+%d+%d", &found.width, &found.height, &found.left, &found.top) != 4)
        return PictureBox();
    return found;
}

std::string waitForSteadyPicture(unsigned long window, const std::string& name, const std::string& unlike,
                                 int timeoutMs)
{
    namespace fs = std::filesystem;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string shot = screenshotWindow(window, name + "-probe");
        bool lit = !shot.empty() && litShare(shot) > 0.01;
        bool new_ = unlike.empty() || difference(shot, unlike) > 0.02;
        // A fade still running changes the picture by more than 0.002 between shots. On the first
        // acceptable shot `last` is empty, so at least two are needed.
        if (lit && new_ && !last.empty() && difference(shot, last) < 0.002) {
            std::string path = testOutputPath(name + ".png");
            fs::copy_file(shot, path, fs::copy_options::overwrite_existing);
            fs::remove(shot);
            fs::remove(last);
            return path;
        }
        // A dark shot, or one too close to `unlike`, does not replace `last`. The copy keeps the
        // earlier picture under its own name, since the next probe is taken under the same name as
        // this one.
        if (lit && new_) {
            last = testOutputPath(name + "-previous.png");
            fs::copy_file(shot, last, fs::copy_options::overwrite_existing);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return "";
}

} // namespace TestSupport
