// Lemma, match and stop lists: grown as the tool dispatcher needs them.
namespace QV5QuorvaneLemmatiser {
int ListKindCount() { return 0; }
}
