// Manual entry's search while a screen reader listens (atspi_harness.h): the client beside this
// file (atspi_manual_entry_client.py) types a search at a key a time on a first start and hears how
// much each key tells of the result rows, and reads the rows as what they show afterwards.
#include <gtest/gtest.h>

#include "atspi_harness.h"

TEST_F(AtSpiTest, ManualEntrySearchTellsLittleOfItsRowsAndTheyReadAsWhatTheyShow)
{
    runClient(QStringLiteral("atspi_manual_entry_client.py"));
}
