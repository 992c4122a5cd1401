// The data grid is built after the spreadsheet library.
namespace MultiPurposeDrawgridU {
int Placeholder() { return 0; }
}
