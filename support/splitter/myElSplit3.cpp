// The buttoned splitter is built with the Choose Texts window.
namespace myElSplit3 {
int Placeholder() { return 0; }
}
