; BNC World mark-up to keep.
<s>
<p>
<head>
<div1>
<div2>
