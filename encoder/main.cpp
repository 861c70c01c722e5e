// SPDX-License-Identifier: GPL-3.0-or-later
// OstrelEncode: the suite's driver with the encoder's screens and its file
// handler.
#include "encoder/encoder_driver.h"
#include "encoder/help_text.h"
#include "frontend/command_line.h"

int main(int argc, char** argv) {
    const ostrel::Program program{
        .name = ostrel::EncoderProgramName,
        .banner = ostrel::EncoderBanner(),
        .usage = ostrel::EncoderUsage(),
        .help = ostrel::EncoderHelp(),
        .version = ostrel::EncoderVersion(),
        .fileHandler = ostrel::EncodeSourceFile,
        .options = ostrel::EncoderOptions(),
        .outputExtensions = {".sup", ".log"},
        .mainExtensions = {},
    };
    return ostrel::RunCommandLine(argc, argv, program);
}
