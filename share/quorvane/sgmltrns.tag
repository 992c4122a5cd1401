; Character entities and the characters that replace them.
&amp; &
&lt; <
&gt; >
&quot; "
&apos; '
&nbsp; #160
