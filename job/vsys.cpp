// The built-in system table "vsys" and its text.
#include "job/vsys.h"

#include "store/table.h"
#include "store/table_xml.h"

using namespace store;

namespace job {

namespace {
// Holds one constant XML text that describes five numeric fields, and hands it out either as raw
// text or parsed into a table. The fieldcount of 5 and the IDNO values 1 to 5 both have to follow
// when a record is added or removed.
const char kVsysText[] =
    "<vtable name=\"vsys\"><tabledesc name=\"sys\" fieldcount=\"5\" labelsize=\"17\"> "
    "<record><NAME>LHX</NAME><IDNO>1</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>LHX</LABEL></record> "
    "<record><NAME>LHY</NAME><IDNO>2</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>LHY</LABEL></record> "
    "<record><NAME>X</NAME><IDNO>3</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>X</LABEL></record> "
    "<record><NAME>Y</NAME><IDNO>4</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>Y</LABEL></record> "
    "<record><NAME>PAGE</NAME><IDNO>5</IDNO><TYPE>N</TYPE><LEN>4</LEN><LABEL>PAGE</LABEL></record> "
    "</tabledesc></vtable>";
}  // namespace

const char* vsys_text() { return kVsysText; }

TableHandle vsys_build() { return tb_fromxml("vsys", kVsysText); }

}  // namespace job
